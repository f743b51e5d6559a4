#pragma once
// "CSV取込": a day's orders from a shop's export, checked in a list and printed as one job,
// one page per slip, on the printer registered for the slip type.
#include "batch/csv.h"
#include "batch/mapping.h"
#include "batch/slips.h"
#include "history/store.h"
#include "slip/slip_entry.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TForm_CsvImport : public QDialog {
    Q_OBJECT
public:
    // base gives the slip every row starts from (slip type, sender, date, offsets), read when
    // the rows are evaluated and again when printing starts; folder holds the mapping memory.
    TForm_CsvImport(std::function<slip::SlipEntry()> base, const QString& folder,
                    QWidget* parent = nullptr);

    QLabel* Label_File;
    QLabel* Label_Note; // whose columns fill the recipient, lines that could not be read
    QPushButton* Button_Open;
    QCheckBox* CheckBox_Orderer;
    QTableWidget* Table_Mapping; // one line per column of the file
    // One line per parcel (batch/shipments.h): the rows it came from carry the check box, its
    // items are in the last column.
    QTableWidget* Table_Rows;
    QPushButton* Button_All;
    QPushButton* Button_None;
    QPushButton* Button_Print;
    QPushButton* Button_Close;

    // Reads the file and shows its rows; false (after a message) when it cannot be read.
    bool openFile(const QString& path);
    // The user's correction of one column: remembered for this header set, rows re-evaluated.
    void setColumn(int column, batch::Column kind);
    const batch::Mapping& mapping() const { return m_mapping; }
    const std::vector<batch::SlipRow>& rows() const { return m_rows; } // one per parcel
    const std::vector<batch::Shipment>& shipments() const { return m_shipments; }
    // The user's day or time slot for a parcel whose own cannot be printed (RowChoice::kWithout:
    // print without); the parcel is evaluated again. Other parcels of the same value not chosen
    // for yet get the same choice when the user says so.
    void chooseSlot(int row, int box);
    void chooseDay(int row, int month, int day);
    // The text of the state column of a row.
    QString stateText(int row) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool on);
    bool isPrinted(int row) const { return m_printed.at(static_cast<std::size_t>(row)); }

    void Button_OpenClick();
    // Prints every checked row as one job; rows printed are marked in the list.
    void Button_PrintClick();
    // Stops the running print; before the job is submitted nothing reaches the printer.
    void cancelPrint() { m_cancelled = true; }

    // After a job was handed over: the file and each slip printed with its order number.
    struct PrintedOrder {
        slip::SlipEntry entry;
        std::string orderNumber;              // UTF-8, empty when the file has none
        std::vector<history::SlipItem> items; // the parcel's item rows, for the shop's upload
    };
    std::function<void(const QString& file, const std::vector<PrintedOrder>& printed)> onPrinted;

    // The shop of the file (its headings), which with the order number names an order.
    std::string shop() const { return history::shopOfHeadings(m_table.header); }
    // The shop system whose export the file is, empty when its headings name none.
    std::string shopSystem() const;
    // The history's answers: orders of the file printed before at any desk, asked when the rows
    // are evaluated (such rows start unticked, printed again only when ticked); and before
    // printing, the chosen orders taken for this desk (those another desk printed meanwhile
    // come back and are left out), given back by releaseOrders when nothing was printed.
    using OrderLookup = std::function<std::vector<history::PrintedOrder>(
        const std::string& shop, const std::vector<std::string>& numbers)>;
    OrderLookup printedBefore;
    // The postal dictionary, asked when a row's postal code lost its leading zeros.
    batch::PostalSource postalDictionary;
    // claimOrders throws mivo::UncheckedOrders when the history cannot check the orders: the
    // user is asked once, and claimUnchecked takes them in the desk's waiting file instead.
    OrderLookup claimOrders;
    OrderLookup claimUnchecked;
    std::function<void()> releaseOrders;

    // Tests: called after each page of a print (pages done), and the file chooser.
    std::function<void(int)> onPage;
    static void setFileChooser(std::function<QString(const QString& folder)> chooser);

private:
    void evaluate();
    void evaluateRow(std::size_t row);
    void evaluateChosen(std::size_t row, const std::vector<std::size_t>& others);
    void weighAssignment();
    void fillMapping();
    void fillRows();
    void guard(const std::function<void()>& reaction);
    QTableWidget* makeTable(const QString& name, const QStringList& headings);

    std::function<slip::SlipEntry()> m_base;
    QString m_folder;
    QString m_path;
    batch::Table m_table;
    batch::Mapping m_mapping;
    std::vector<batch::Shipment> m_shipments;
    std::vector<batch::SlipRow> m_rows; // the slip of each parcel
    std::vector<bool> m_printed;
    std::vector<std::optional<history::PrintedOrder>> m_earlier; // printed before, at a desk
    void lookUpEarlier();
    std::vector<batch::RowChoice> m_choices;
    // The user's own tick of each row: -1 none yet, else 0 or 1. A row that would go to the
    // orderer instead of a recipient the file names starts unticked.
    std::vector<signed char> m_ticked;
    bool m_buyerIsRecipient = false;     // the file names no recipient: the orderer is it
    bool m_ordererOverRecipient = false; // orderer columns assigned where the file names one
    bool m_ordererColumns = false;       // orderer columns assigned as the orderer's
    bool needsConsent(std::size_t row) const;
    void fillChoices(int row);
    bool m_filling = false;
    bool m_cancelled = false;
};
