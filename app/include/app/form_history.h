#pragma once
// F6 "履歴": the slips printed, newest first, searched by any text and a date range; a slip
// goes back into the window, is printed again, gets its tracking number or is deleted; the
// tracking numbers of the range are written as a CSV for the shop. Numbers scanned one after
// another go to the slips in the order they were printed, whatever the list's sort.
// F7 "住所録": the distinct recipients of the history; a chosen one fills the recipient.
#include "history/store.h"
#include "printer/printer_platform.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace mivo {

class TForm_History : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const slip::SlipEntry&, bool wholeSlip)> putBack;
        std::function<void(const history::SlipRecord&)> reprint;
        // The print server's jobs by id, asked when the list is shown; the jobs of slips
        // this desk printed are among them.
        std::function<std::map<int, mvprn::JobState>()> jobStates;
        std::string desk;
    };
    TForm_History(history::HistoryStore& store, Actions actions, QWidget* parent = nullptr);

    QLineEdit* Edit_Search;
    QCheckBox* CheckBox_Range;
    QDateEdit* DateEdit_From;
    QDateEdit* DateEdit_To;
    QTableWidget* Table_Slips;
    QLabel* Label_Count;
    QPushButton* Button_More;
    QPushButton* Button_Recipient;
    QPushButton* Button_Slip;
    QPushButton* Button_Reprint;
    QLineEdit* Edit_Tracking;
    QPushButton* Button_Tracking;
    QPushButton* Button_Delete;
    QLabel* Label_Next;           // which slip the next number scanned goes to
    QComboBox* ComboBox_Format;   // the upload layout; first: the one of the slips' shop
    QComboBox* ComboBox_Encoding; // of the generic CSV
    QPushButton* Button_Export;
    QPushButton* Button_Close;

    // The list anew for the search text and range, first page.
    void refresh();
    void Button_MoreClick();
    void Button_TrackingClick();
    void Button_DeleteClick();
    void Button_ExportClick();
    const std::vector<history::SlipRecord>& shown() const { return m_shown; }
    // The record of the current line, or nullptr.
    const history::SlipRecord* current() const;

    static constexpr int kPage = 200;
    static constexpr int kTrackingColumn = 6;
    static constexpr int kJobStateColumn = 11;
    // Tests replace the save dialog (nullptr restores it).
    static void setFileChooser(std::function<QString(const QString& suggested)> chooser);

private:
    history::Query query() const;
    void append(std::vector<history::SlipRecord> more);
    QString jobStateText(const history::SlipRecord& r) const;
    // The table's line of m_shown[index], -1 when none.
    int rowOf(std::size_t index) const;
    void setCurrentIndex(std::optional<std::size_t> index);
    void showNext();
    void guard(const std::function<void()>& reaction);

    history::HistoryStore& m_store;
    Actions m_actions;
    std::vector<history::SlipRecord> m_shown;
    std::map<int, mvprn::JobState> m_jobStates;
    bool m_more = false;
    bool m_scannedToEnd = false;
};

class TForm_AddressBook : public QDialog {
    Q_OBJECT
public:
    TForm_AddressBook(history::HistoryStore& store,
                      std::function<void(const slip::SlipEntry&)> useRecipient,
                      QWidget* parent = nullptr);

    QLineEdit* Edit_Search;
    QCheckBox* CheckBox_Hidden;
    QTableWidget* Table_Recipients;
    QPushButton* Button_Use;
    QPushButton* Button_Pin;
    QPushButton* Button_Hide;
    QPushButton* Button_Close;

    void refresh();
    void Button_UseClick();
    void Button_PinClick();
    void Button_HideClick();
    const std::vector<history::Recipient>& shown() const { return m_shown; }

private:
    const history::Recipient* current() const;
    void guard(const std::function<void()>& reaction);

    history::HistoryStore& m_store;
    std::function<void(const slip::SlipEntry&)> m_use;
    std::vector<history::Recipient> m_shown;
};

} // namespace mivo
