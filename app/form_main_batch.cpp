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
    dialog->onPrinted = [this](const QString& file,
                               const std::vector<TForm_CsvImport::PrintedOrder>& orders) {
        std::vector<history::SlipRecord> records(orders.size());
        for (std::size_t i = 0; i < orders.size(); ++i) {
            records[i].slip = orders[i].entry;
            records[i].source = history::Source::CsvImport;
            records[i].sourceFile = file.toStdString();
            records[i].orderNumber = orders[i].orderNumber;
        }
        recordPrinted(std::move(records));
    };
    dialog->Button_OpenClick();
    if (dialog->rows().empty() && dialog->mapping().empty()) {
        delete dialog; // no file chosen, or it could not be read
        endBesideGuidance();
        return;
    }
    dialog->open();
}
