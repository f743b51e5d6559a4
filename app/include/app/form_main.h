#pragma once
// The slip entry window: one slip at a time, its guidance line, key map, choice rules, and the
// start-up and shutdown that restore and save the last slip.
#include "history/store.h"
#include "platform/profile_file.h"
#include "postal/postal.h"
#include "slip/slip_entry.h"
#include "transfer/order_reader.h"
#include "transfer/transfer.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabBar;
class QToolButton;
class TForm_SLIP97YPrn;
namespace mivo {
class TForm_Preview;
class HistoryDesk;
} // namespace mivo

class TForm_Main : public QWidget {
    Q_OBJECT
public:
    explicit TForm_Main(QWidget* parent = nullptr);
    ~TForm_Main() override;

    // Panels, top to bottom.
    QFrame* Panel3;
    QFrame* Panel1;
    QFrame* Panel_My;
    QFrame* Panel4;
    QLabel* Panel_HelpMess;
    QFrame* Panel_Fnc;
    QStatusBar* StatusBar1;
    // In the status bar: that the print server cannot be used, where it blocks nothing.
    QLabel* Label_PrintServer;

    // Transfer area.
    QPlainTextEdit* Memo1;
    QToolButton* BitBtn_1;
    QToolButton* BitBtn_Smart;         // おまかせ転送
    QPushButton* BitBtn_NextCandidate; // "次の候補", as F8
    QPushButton* BitBtn_MemoCLS;

    // Recipient.
    QLineEdit* Edit_Zip;
    QLineEdit* Edit_Add1;
    QLineEdit* Edit_Add2;
    QLineEdit* Edit_Custo1;
    QLineEdit* Edit_tel;
    QLabel* Label_Warning;
    QToolButton* BitBtn_CLS;
    QPushButton* BitBtn_NextSlip; // "次の送り状", as F10

    // Sender.
    QCheckBox* CheckBox_My;
    QTabBar* PageControl_My;
    QLineEdit* Edit_MyZip;
    QLineEdit* Edit_MyADD1;
    QLineEdit* Edit_MyADD2;
    QLineEdit* Edit_My;
    QLineEdit* Edit_MyTEL;
    QToolButton* BitBtn_My;

    // Dates, notice, goods, time slots.
    QCheckBox* CheckBox_Date_1;
    QDateEdit* DateTimePicker_1;
    QGroupBox* GroupBox_Notice;
    QCheckBox* CheckBox_n1;
    QCheckBox* CheckBox_n2;
    QLineEdit* Edit_de_date1;
    QLineEdit* Edit_de_date2;
    QLineEdit* Edit_G1;
    QLineEdit* Edit_G2;
    QLineEdit* Edit_G3;
    QGroupBox* GroupBox_Time6;
    QCheckBox* CheckBox_t1;
    QCheckBox* CheckBox_t2;
    QCheckBox* CheckBox_t3;
    QCheckBox* CheckBox_t4;
    QCheckBox* CheckBox_t5;
    QCheckBox* CheckBox_t6;
    QGroupBox* GroupBox_Time7;
    QCheckBox* CheckBox_t71;
    QCheckBox* CheckBox_t72;
    QCheckBox* CheckBox_t73;
    QCheckBox* CheckBox_t74;
    QCheckBox* CheckBox_t75;
    QCheckBox* CheckBox_t76;
    QCheckBox* CheckBox_t77;
    QToolButton* BitBtn_WebHelp;
    QPushButton* BitBtn_SendMail;

    // Printer group.
    QGroupBox* GroupBox1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QComboBox* ComboBox3;
    QLabel* Label13;
    QComboBox* ComboBox_SEL;
    QPushButton* BitBtn_PrnSet2;
    QPushButton* BitBtn_PrnSet;
    QLabel* Label_Prn_Top;
    QLabel* Label_Prn_Left;

    // Print size of the recipient address; never shown.
    QComboBox* ComboBox_FontSize;

    // Function-key bar, F1 to F12.
    QPushButton* SpeedButton_F1;
    QPushButton* SpeedButton_F2;
    QPushButton* SpeedButton_F3;
    QPushButton* SpeedButton_F4;
    QPushButton* SpeedButton_F5;
    QPushButton* SpeedButton_F6;
    QPushButton* SpeedButton_F7;
    QPushButton* SpeedButton_F8;
    QPushButton* SpeedButton_F9;
    QPushButton* SpeedButton_F10;
    QPushButton* SpeedButton_F11;
    QPushButton* SpeedButton_F12;

    // State values carried between reactions.
    QString Label_CurrentDir;
    QString Label_PrinterIndex;
    QString Label_dpix;
    QString Label_dpiy;

    // Start-up and shutdown.
    void FormShow();
    void FormDestroy();
    void SpeedButton_F2Click();
    // Writes the slip on screen to the settings file now, as the end of a run does; throws
    // the message naming the file and the reason.
    void saveSettings();
    // The desktop session or the system ends the program: open questions are cancelled and
    // the window closes, which saves as any close does.
    void endOfSession();
    // The folder of the settings, registration and sender files, for windows shown from now
    // on; empty (the default) means the working directory at start.
    static void setFilesFolder(const QString& folder);

    // Entry reactions: guidance line and caret.
    void Edit_ZipEnter();
    void Edit_Add1Enter();
    void Edit_Add2Enter();
    void Edit_Custo1Enter();
    void Edit_telEnter();
    void Edit_G1Enter();
    void Edit_MyZipEnter();
    void Edit_MyADD1Enter();
    void Edit_MyADD2Enter();
    void Edit_MyEnter();
    void Edit_MyTELEnter();

    void Edit_Warning();
    void Edit_Cls();
    void Edit_Cls_My();
    void BitBtn_CLSClick();
    // F10 "次の送り状": after one question the recipient and the order's own fields (配達希望日,
    // 時間帯, お届け通知, 品名) are emptied; the sender, the slip date and the slip type stay.
    void SpeedButton_F10Click();
    // Empties the order's own fields.
    void Edit_ClsOrder();
    void Edit_ZipChange();
    void Edit_telChange();
    void SpeedButton_ZIP2Click();
    void SpeedButton_TEL2Click();

    // Key reactions take the virtual key code: F2 113, Up 38, F7 118, F11 122, Enter 13.
    // They return whether they used the key.
    bool FormKeyDown(int key);
    bool Edit_ZipKeyDown(int key);
    bool Edit_TELKeyDown(int key);
    bool Edit_G2KeyDown(int key);

    // F6 "履歴" and F7 "住所録": the slips printed and their recipients (form_history.h).
    void SpeedButton_F6Click();
    void SpeedButton_F7Click();
    // The shipping history of the working folder, opened on first use.
    mivo::HistoryDesk& historyDesk();
    // A desk of a shared history: sends now and then what it kept while the server was away,
    // and the status bar says how many slips wait.
    void startHistorySending();
    // Records the slips of the job just handed over, if it went anywhere; a failure is told in
    // the status bar and stops nothing.
    void recordPrinted(std::vector<history::SlipRecord> records);
    // A slip of the history back into the window: the recipient only, or the whole slip.
    void putBack(const slip::SlipEntry& entry, bool wholeSlip);
    // A slip of the history printed again after one question, placed as F11 places it now.
    void reprintSlip(const history::SlipRecord& record);
    void SpeedButton_F11Click();
    // F9 "プレビュー": the page the next F11 prints, in its own window.
    void SpeedButton_F9Click();
    mivo::TForm_Preview* Form_Preview = nullptr;
    // The slip exactly as the next F11 hands it to the renderer, without changing a field.
    slip::SlipEntry nextPrintEntry() const;
    // "CSV取込": a day's orders from a file, printed as one job (form_csv_import.h).
    void SpeedButton_F5Click();

    void BitBtn_SendMailClick();
    void BitBtn_WebHelpClick();

    // Focus order: Enter, Up, Tab and Backtab follow it.
    const std::vector<QWidget*>& focusOrder() const { return m_focusOrder; }
    void focusNext(QWidget* from, bool forward);
    // The focus to a field after a question answered No, run as an entry into it.
    void enterAfterQuestion(QWidget* field);

    // Printer registration and selection.
    // The printer group may wait for the print system until the window has been painted, so
    // that a person sees the window without waiting for the print server: start then asks it
    // on a worker thread, ready tells whether its answer is in. Set before the window is
    // shown; without it the group is filled while the window is shown.
    void setPrinterSetupAfterShow(std::function<void()> start, std::function<bool()> ready);
    // Fills the printer group and brings the slip type's registration into force now when
    // they still wait for the print system (waiting for its answer); whatever prints or shows
    // the registration in force calls it first.
    void finishPrinterSetup();
    // What the first print of a process pays once (the slip's fonts found and opened, their
    // glyphs embedded, the PDF writer's code read in), paid while the person is still typing:
    // the slip as F11 would print it now, drawn on a page of the printer in force and thrown
    // away. Once; the printer group follows it when the print system has answered.
    void warmFirstPrint();
    void SpeedButton_PRNSETClick();
    void SpeedButton_PrnIdGetClick();
    void BitBtn_PrnSetClick();
    void BitBtn_PrnSet2Click();
    // The print-position adjustment dialog, created with the window and shown by "余白調整".
    TForm_SLIP97YPrn* Form_SLIP97YPrn = nullptr;
    // Its "位置合わせ用紙を印刷": the calibration sheet of the slip type on screen, on the
    // printer in force, after a question; failures end in the dialog's error box.
    void printCalibrationSheet();

    // Slip type and print command.
    void ComboBox_SELChange();
    // The registration of the slip type in the list brought into force (printer and offsets);
    // when it cannot be, the type before stays in force and the change counts as failed.
    void loadSlipTypeRegistration();
    void retrySlipTypeRegistration();
    // False, after a message saying why, while the slip type in the list is one whose change
    // failed, so that the registration and time slots of the type before are still in force:
    // printing or showing its layout then would mix the two types.
    bool slipTypeInForce();
    bool slipTypeChangeFailed() const;
    // The time-slot set of the slip type in the list shown, no slot ticked; that type in force.
    void applySlipTypeTimeSet();
    // What the renderer prints: the fields and state values as they are now.
    slip::SlipEntry slipEntry() const;

    // Text transfer.
    void BitBtn_1Click();
    // おまかせ転送: the memo read the way a person does; the memo itself is left as it is.
    void BitBtn_SmartClick();
    QString applyDeliveryWish(const transfer::OrderReading& reading);
    // F8 "次の候補": the next recipient おまかせ転送 read, round to the first after the last;
    // the guidance names which of how many and where it came from, the memo marks its lines.
    // The candidates are forgotten when the memo's text changes or 次の送り状 empties the order.
    void SpeedButton_F8Click();
    // What おまかせ転送 reads a memo with; empty (the default) is the order reader with the
    // postal dictionary. Tests give a reading of their own.
    std::function<transfer::OrderReading(const std::vector<std::string>& lines)> orderReader;
    void BitBtn_MemoCLSClick();
    void Memo1Change();
    void Memo1Enter();

    // Senders.
    void SpeedButton_readMyClick();
    void PageControl_MyChange();
    void BitBtn_MyClick();
    void CheckBox_MyClick();

    // Settings file and sender files live in the working folder captured at start.
    QString settingsPath() const;

    // Postal codes (off until a dictionary is given): the address filled when a code field is
    // left, F3 "住所検索" and F4 "〒検索" on demand, the question before a print whose code and
    // address disagree, and the mark after a transfer.
    // hurry, when given, is called when the dictionary is needed before loading is ready.
    void setPostalDictionary(postal::Loading loading, std::function<void()> hurry = {});
    std::shared_ptr<const postal::Dictionary> postalDictionary() const;
    void Edit_ZipExit();
    void Edit_MyZipExit();
    void SpeedButton_F3Click();
    void SpeedButton_F4Click();
    // At F11 before "印刷しますか?": false when the user chose to go back to a field.
    bool confirmPostalCodes();
    // Then: a requested delivery day that is no date or already past.
    bool confirmDeliveryDay();
    // Returns the guidance it wrote, empty when code and address agree.
    QString markPostalAgreement();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    std::unique_ptr<mivo::HistoryDesk> m_history;
    struct Field {
        QLineEdit* edit;
        int limitBytes; // 0: no limit
        void (TForm_Main::*enter)();
        QString before; // text before the user's current edit
    };

    void buildTransferPanel();
    void buildSmartTransferButton();
    void buildNextButtons();
    void putRecipient(const transfer::RecipientFields& fields);
    QString candidateGuidance() const;
    void markMemoLines(const std::vector<int>& lines);
    void forgetCandidates();
    void buildRecipientPanel();
    void buildSenderPanel();
    void buildLowerPanel();
    void buildPrinterGroup();
    void buildTimeGroups();
    void buildBottom();
    void wireFields();
    void wireChoices();
    void buildFocusOrder();

    void showGuidance(QLineEdit* edit, const QString& text);
    // Guidance of a window or list beside the entry fields, while it has the focus; the
    // field's own guidance comes back with the focus.
    void showBesideGuidance(const QString& text);
    void endBesideGuidance();
    void rememberSaveFolders();
    bool hasEntryReaction(const QWidget* w) const;
    void runEntryReaction(const QWidget* w);
    void checkUserEdit(Field& field);
    void toHalfWidth(QLineEdit* edit);
    void untickOthers(QCheckBox* ticked, const std::vector<QCheckBox*>& set);
    bool dispatchKey(QWidget* target, int key);
    void guard(const std::function<void()>& reaction);
    void wirePreview();
    void showPrintServerNotice();
    void beginPrinterSetup();
    mivo::ProfileContent readSettings();
    void showPostalKeys();
    void clearPostalMarks();

    std::vector<Field> m_fields;
    std::vector<QWidget*> m_focusOrder;
    std::array<QPushButton*, 12> m_fnKeys{};
    std::vector<QCheckBox*> m_time6, m_time7, m_notice;
    // The transfer's hidden controls (Label_org, Label_46, MvNumEdit_ZenChk …) and Memo2.
    transfer::TransferState m_transfer;
    // The recipients the last おまかせ転送 read, most likely first, and the one in the fields.
    std::vector<transfer::Candidate> m_candidates;
    std::size_t m_candidate = 0;
    postal::Loading m_postal;
    std::function<void()> m_postalHurry;
    bool m_postalWired = false;
    int m_slipIndex = -1;
    int m_failedSlipIndex = -1;        // the slip type whose change failed, until a change succeeds
    QString m_slipChangeFailure;       // and why
    QPointer<QWidget> m_enterOnReturn; // see enterAfterQuestion
    bool m_shown = false;
    // See setPrinterSetupAfterShow.
    bool m_printerSetupAfterShow = false;
    bool m_printerSetupPending = false;
    bool m_printerSetupBegun = false;
    bool m_firstPrintWarmed = false;
    std::function<void()> m_printerLookStart;
    std::function<bool()> m_printerLookReady;
    QString m_besideGuidance, m_guidanceBefore;
    bool m_destroyed = false;
    bool m_settingsUnreadable = false; // reported at start, never overwritten
    // Where the offsets in force were read ("<file> の [<section>] の mvPrn_Top"), for the
    // message when one is no number; empty when they did not come from the registration.
    std::string m_topFrom, m_leftFrom;
};
