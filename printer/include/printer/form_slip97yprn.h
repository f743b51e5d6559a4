#pragma once
// The print-position adjustment dialog: the top and left offsets, in printer dots, that move
// every printed position of the current slip type, registered per slip type.
#include "printer/printer_platform.h"

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TMvNumEdit;

class TForm_SLIP97YPrn : public QDialog {
    Q_OBJECT
public:
    // The entry window's fields the dialog reads and writes; they outlive the dialog.
    struct MainFields {
        QLabel* Label_Prn_Top = nullptr;
        QLabel* Label_Prn_Left = nullptr;
        QComboBox* ComboBox_SEL = nullptr; // slip type = section of the registration file
        QComboBox* ComboBox1 = nullptr;    // printer in force
        const QString* Label_PrinterIndex = nullptr;
        const QString* Label_CurrentDir = nullptr;
    };

    TForm_SLIP97YPrn(const MainFields& main, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label5;
    TMvNumEdit* MvNumEdit_TOP;
    QLabel* Label6;
    TMvNumEdit* MvNumEdit_LEFT;
    QPushButton* BitBtn_MRGN;

    // Calibration in millimetres, beside the boxes above: "mm≫" widens the window to show it,
    // and every show starts narrow again, at the size the boxes above are laid out for.
    QToolButton* BitBtn_MM;
    QGroupBox* GroupBox_MM;
    QPushButton* BitBtn_Sheet; // "位置合わせ用紙を印刷"
    TMvNumEdit* MvNumEdit_MMTop;
    TMvNumEdit* MvNumEdit_MMLeft;
    QLabel* Label_DotsTop;
    QLabel* Label_DotsLeft;
    QLabel* Label_Dpi;
    QPushButton* BitBtn_MMToDots; // "ドット欄へ"

    void FormShow();
    void BitBtn_MRGNClick();
    void MvNumEdit_TOPKeyDown(int& key, Qt::KeyboardModifiers shift);
    void MvNumEdit_LEFTKeyDown(int& key, Qt::KeyboardModifiers shift);

    bool millimetresShown() const { return m_millimetres; }
    void setMillimetresShown(bool shown);
    // The millimetre boxes as dots of the printer in force into the offset boxes; an empty
    // millimetre box leaves its offset box alone. Nothing is registered.
    void BitBtn_MMToDotsClick();

signals:
    // Either offset box changed, before anything is registered: a preview follows the boxes.
    void offsetsEdited();
    // "位置合わせ用紙を印刷": the entry window knows the slip type and prints the sheet.
    void calibrationSheetRequested();

protected:
    bool event(QEvent* e) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void showEvent(QShowEvent* e) override;

private:
    void fitOuterSize();
    void buildMillimetres();
    void readResolution();
    void showDots();

    MainFields m_main;
    bool m_millimetres = false;
    std::optional<mvprn::Resolution> m_dpi; // of the printer in force, when it can be read
};
