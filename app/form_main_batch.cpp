// "CSV取込" of the entry window: the import dialog over the slip on screen.
#include "app/form_csv_import.h"
#include "app/form_main.h"
#include "app/history_desk.h"

#include <QLabel>

void TForm_Main::SpeedButton_F5Click() {
    if (!slipTypeInForce())
        return;
    // The rows start from the slip on screen: its type, sender, date and offsets.
    auto* dialog = new TForm_CsvImport([this] { return slipEntry(); }, Label_CurrentDir, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    showBesideGuidance(QStringLiteral("CSV取込: 印刷する注文を選んで「印刷」を押して下さい"));
    connect(dialog, &QDialog::finished, this, [this] { endBesideGuidance(); });
    // Orders printed before at any desk of the history start unticked; a job takes its orders
    // before it prints, so that two desks printing the same export print each order once.
    dialog->printedBefore = [this](const std::string& shop,
                                   const std::vector<std::string>& numbers) {
        return historyDesk().printedBefore(shop, numbers);
    };
    dialog->claimOrders = [this](const std::string& shop, const std::vector<std::string>& numbers) {
        return historyDesk().claim(shop, numbers);
    };
    dialog->claimUnchecked = [this](const std::string& shop,
                                    const std::vector<std::string>& numbers) {
        return historyDesk().claimUnchecked(shop, numbers);
    };
    dialog->releaseOrders = [this] { historyDesk().release(); };
    dialog->postalDictionary = [this] { return postalDictionary(); };
    dialog->onPrinted = [this, dialog](const QString& file,
                                       const std::vector<TForm_CsvImport::PrintedOrder>& orders) {
        std::vector<history::SlipRecord> records(orders.size());
        for (std::size_t i = 0; i < orders.size(); ++i) {
            records[i].slip = orders[i].entry;
            records[i].source = history::Source::CsvImport;
            records[i].sourceFile = file.toStdString();
            records[i].orderNumber = orders[i].orderNumber;
            records[i].shop = dialog->shop();
            records[i].shopSystem = dialog->shopSystem();
            records[i].items = orders[i].items;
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
