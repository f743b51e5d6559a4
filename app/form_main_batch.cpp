// "CSV取込" of the entry window: the import dialog over the slip on screen.
#include "app/form_csv_import.h"
#include "app/form_main.h"

#include <QLabel>

void TForm_Main::SpeedButton_F5Click() {
    if (!slipTypeInForce())
        return;
    // The rows start from the slip on screen: its type, sender, date and offsets.
    auto* dialog = new TForm_CsvImport([this] { return slipEntry(); }, Label_CurrentDir, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    showBesideGuidance(QStringLiteral("CSV取込: 印刷する注文を選んで「印刷」を押して下さい"));
    connect(dialog, &QDialog::finished, this, [this] { endBesideGuidance(); });
    dialog->Button_OpenClick();
    if (dialog->rows().empty() && dialog->mapping().empty()) {
        delete dialog; // no file chosen, or it could not be read
        endBesideGuidance();
        return;
    }
    dialog->open();
}
