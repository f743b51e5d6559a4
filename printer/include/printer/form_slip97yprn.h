#pragma once
// The print-position adjustment dialog: the top and left offsets, in printer dots, that move
// every printed position of the current slip type, registered per slip type.
#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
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

    void FormShow();
    void BitBtn_MRGNClick();
    void MvNumEdit_TOPKeyDown(int& key, Qt::KeyboardModifiers shift);
    void MvNumEdit_LEFTKeyDown(int& key, Qt::KeyboardModifiers shift);

signals:
    // Either offset box changed, before anything is registered: a preview follows the boxes.
    void offsetsEdited();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void fitOuterSize();

    MainFields m_main;
};
