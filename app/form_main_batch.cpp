// "CSV取込" of the entry window: the import dialog over the slip on screen.
#include "app/form_csv_import.h"
#include "app/form_main.h"

void TForm_Main::SpeedButton_F5Click() {
    // The rows start from the slip on screen: its type, sender, date and offsets.
    auto* dialog = new TForm_CsvImport([this] { return slipEntry(); }, Label_CurrentDir, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->Button_OpenClick();
    if (dialog->rows().empty() && dialog->mapping().empty()) {
        delete dialog; // no file chosen, or it could not be read
        return;
    }
    dialog->open();
}
