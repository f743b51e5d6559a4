#pragma once
// The printer-setup dialog: printer, paper size, paper source and orientation, filled from the
// printer object's platform. OK makes the choice current; Cancel changes nothing.
#include <functional>

class QDialog;
class QWidget;

class TMvPrinterSetupDialog {
public:
    explicit TMvPrinterSetupDialog(QWidget* parent = nullptr) : m_parent(parent) {}

    // True when the user pressed OK; then SharedMvPrinter() has the choice and was refreshed.
    bool Execute();

    // Test hook. While scripted, the dialog is built and filled but not shown: the next queued
    // answer may change its controls (object names "ComboBox_Printer", "ComboBox_Paper",
    // "ComboBox_Source", "ComboBox_Orientation") and returns true for OK. No answer = Cancel.
    using Answer = std::function<bool(QDialog& dialog)>;
    static void setScripted(bool on);
    static void queueAnswer(Answer answer);
    static int shownCount(); // dialogs built while scripted

private:
    QWidget* m_parent;
};
