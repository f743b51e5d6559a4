// The shipping history in the window: what F11 and CSV取込 record, F6 "履歴" (put back,
// reprint, tracking numbers, delete) and F7 "住所録"; a history that cannot be written never
// stops a print.
#include "window_fixture.h"

#include "app/form_csv_import.h"
#include "app/form_history.h"
#include "app/sjis_text.h"
#include "history/store.h"
#include "printer/fake_platform.h"
#include "printer/mv_printers.h"
#include "test_support/pdf_words.h"
#include "widgets/fonts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

#include <map>

using mivo::MessageBox;

namespace {

// Built from the MIVO_SOURCE_DIR environment variable, so the tests that import it need that
// variable to point at the source tree; the CSV import test shows that this file holds exactly two
// orders that can be printed.
const QString kOrders = qEnvironmentVariable("MIVO_SOURCE_DIR") +
                        QStringLiteral("/batch/tests/fixtures/three_orders_sjis.csv");

// The printer platform has to be in place before StartedWindow starts the window, so install()
// runs while the base-class argument is evaluated, ahead of the base constructor. The raw pointer
// in fake() lets tests reach the fake after ownership has moved into nextPrinterPlatform(). Each
// new HistoryWindow repoints it.
struct HistoryWindow : StartedWindow {
    // A function-local static pointer, shared by every HistoryWindow. It is only meaningful after
    // install() has run for the current test.
    static mvprn::FakePrinterPlatform*& fake() {
        static mvprn::FakePrinterPlatform* p = nullptr;
        return p;
    }
    // The fake offers a single printer, P1, which is why the recorded printer name in the F11 test
    // is "P1". The empty Files it returns means the default fixture writes no extra files into the
    // folder.
    static Files install() {
        auto platform = std::make_unique<mvprn::FakePrinterPlatform>();
        platform->list = {mvprn::FakePrinter::standard(QStringLiteral("P1"))};
        fake() = platform.get();
        nextPrinterPlatform() = std::move(platform);
        return {};
    }
    HistoryWindow() : StartedWindow(install()) {}
    // Lets a test put settings files such as mivo_history.ini into the folder before the window
    // starts. installWith still installs the fake printer first.
    explicit HistoryWindow(Files files) : StartedWindow(installWith(std::move(files))) {}
    static Files installWith(Files files) {
        install();
        return files;
    }

    // Opens the SQLite history kept in the fixture's folder, so a test can read what the window
    // wrote. Each call opens a fresh store, so it sees every record written up to that moment.
    std::unique_ptr<history::HistoryStore> store() const {
        return history::openSqliteHistory(QFile::encodeName(dir.path()).toStdString());
    }
    // Only the name and postal code vary between tests. The address and phone are the same every
    // time, which is why two prints for one name become a single address-book entry.
    void fillRecipient(const QString& name, const QString& zip) {
        w->Edit_Custo1->setText(name);
        w->Edit_Zip->setText(zip);
        w->Edit_Add1->setText(QStringLiteral("東京都千代田区丸の内1-1"));
        w->Edit_tel->setText(QStringLiteral("03-1234-5678"));
    }
    // Queues two yes answers: one to confirm the print and one to accept a postal code the
    // dictionary disagrees with. The script is cleared first, so the boxes a test inspects
    // afterwards belong to this press alone.
    void pressF11() {
        MessageBox::clearScript();
        MessageBox::queueAnswer(true); // 印刷しますか?
        MessageBox::queueAnswer(true); // a postal code the dictionary disagrees with
        w->Edit_G1->setFocus();
        QTest::keyClick(w->Edit_G1, Qt::Key_F11);
    }
    // The key goes to Edit_G1 so that the window handles the function key. findChild returns null
    // when no dialog opened, and only one match when several exist; the re-import test uses
    // findChildren().last() for that reason.
    template <typename Dialog> Dialog* open(Qt::Key key) {
        w->Edit_G1->setFocus();
        QTest::keyClick(w->Edit_G1, key);
        return w->findChild<Dialog*>();
    }
};

} // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test slot, so the PDF pages compared in the reprint test are laid out
    // with the registered font substitutions.
    void initTestCase() { mivo::registerFontSubstitutions(); }

    // A job the server took on a stopped queue is said at once; F6 shows what became of each
    // job, as the server tells it each time the list is shown.
    void aJobOnAStoppedQueueIsSaidAndF6ShowsEachJobsState() {
        HistoryWindow s;
        const QString stopped = QStringLiteral("プリンタが停止しています。印刷は待機中です");
        // Keeps only Notice boxes, so the confirmation questions answered through the script are
        // not counted.
        const auto notices = [] {
            QStringList out;
            for (const auto& shown : MessageBox::shown())
                if (shown.kind == MessageBox::Kind::Notice)
                    out << shown.text;
            return out;
        };
        HistoryWindow::fake()->queueStopped = true;
        s.fillRecipient(QStringLiteral("山田 太郎"), QStringLiteral("100-0005"));
        s.pressF11();
        // The job was still submitted with the queue stopped; the notice is the only sign of it.
        QCOMPARE(notices(), QStringList{stopped});
        HistoryWindow::fake()->queueStopped = false;
        s.fillRecipient(QStringLiteral("佐藤 花子"), QStringLiteral("100-0005"));
        s.pressF11();
        // No notice appears after the second print, because pressF11 cleared what the first press
        // showed.
        QCOMPARE(notices(), QStringList());
        QCOMPARE(int(HistoryWindow::fake()->submitted.size()), 2);

        using mvprn::JobState;
        // The fake numbers its submissions from 1, so these states belong to the 山田 print and the
        // 佐藤 print, in that order.
        HistoryWindow::fake()->jobs = {{1, JobState::Waiting}, {2, JobState::Printed}};
        auto* f6 = s.open<mivo::TForm_History>(Qt::Key_F6);
        QVERIFY(f6);
        // Rows can come in any order, so each row is mapped back through the index stored under
        // Qt::UserRole in column 0, which points into f6->shown(). "<no row>" makes a missing job
        // show up plainly when the comparison fails.
        const auto stateOfJob = [f6](int job) {
            for (int row = 0; row < f6->Table_Slips->rowCount(); ++row) {
                const auto index = f6->Table_Slips->item(row, 0)->data(Qt::UserRole).toULongLong();
                if (f6->shown()[index].jobId == job)
                    return f6->Table_Slips->item(row, mivo::TForm_History::kJobStateColumn)->text();
            }
            return QStringLiteral("<no row>");
        };
        QCOMPARE(stateOfJob(1), QStringLiteral("待機中"));
        QCOMPARE(stateOfJob(2), QStringLiteral("印刷済み"));
        // The state changes only on the fake's side. refresh() asks again, and the cell follows.
        HistoryWindow::fake()->jobs[1] = JobState::Cancelled;
        f6->refresh();
        QCOMPARE(stateOfJob(1), QStringLiteral("中止"));
        // A server that cannot be asked leaves the states blank, the list whole.
        HistoryWindow::fake()->serverDown = true;
        f6->refresh();
        QCOMPARE(stateOfJob(1), QString());
        QCOMPARE(f6->Table_Slips->rowCount(), 2);
        f6->close();
    }

    // Two "no" answers: the first press submits nothing and, as the single record below shows,
    // records nothing either. The second press is accepted.
    void f11RecordsTheSlipAsPrintedAndNoRecordsNothing() {
        HistoryWindow s;
        s.fillRecipient(QStringLiteral("山田 太郎"), QStringLiteral("100-0005"));
        s.w->Edit_G1->setText(QStringLiteral("りんご"));
        MessageBox::clearScript();
        MessageBox::queueAnswer(false);
        MessageBox::queueAnswer(false);
        QTest::keyClick(s.w->Edit_G1, Qt::Key_F11);
        QVERIFY(HistoryWindow::fake()->submitted.empty());
        s.pressF11();
        QCOMPARE(int(HistoryWindow::fake()->submitted.size()), 1);

        // The record keeps the slip's fields in Shift JIS, so they are decoded with fromSjis
        // before being compared with the text typed into the window.
        const auto records = s.store()->list({});
        QCOMPARE(int(records.size()), 1);
        const history::SlipRecord& r = records[0];
        QCOMPARE(r.source, history::Source::Window);
        QCOMPARE(QString::fromStdString(r.printer), QStringLiteral("P1"));
        QCOMPARE(r.jobId, 1);
        QCOMPARE(mivo::fromSjis(r.slip.Edit_Custo1), QStringLiteral("山田 太郎"));
        QCOMPARE(mivo::fromSjis(r.slip.Edit_G1), QStringLiteral("りんご"));
        QCOMPARE(r.slip.Label_dpix, std::string("600"));
        QVERIFY(r.printedAt > 0);
    }

    void csvImportRecordsEachOrderWithItsFile() {
        HistoryWindow s;
        // The chooser stub skips the file dialog. It is reset to nullptr straight after the click
        // so that no later test inherits it.
        TForm_CsvImport::setFileChooser([](const QString&) { return kOrders; });
        QTest::mouseClick(s.w->SpeedButton_F5, Qt::LeftButton);
        TForm_CsvImport::setFileChooser(nullptr);
        auto* d = s.w->findChild<TForm_CsvImport*>();
        QVERIFY(d);
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        // Pressing print directly needs a single yes. Both printable orders go out as one job, so
        // there is one submission but two records that share jobId 1.
        d->Button_PrintClick();
        QCOMPARE(int(HistoryWindow::fake()->submitted.size()), 1);
        const auto records = s.store()->list({});
        QCOMPARE(int(records.size()), 2); // the two printable orders, one job
        // Newest first; the two went in one job, so their order is the file's, reversed.
        QCOMPARE(records[1].orderNumber, std::string("A001"));
        QCOMPARE(mivo::fromSjis(records[1].slip.Edit_Custo1), QStringLiteral("山田太郎"));
        QCOMPARE(records[0].orderNumber, std::string("A002"));
        for (const history::SlipRecord& r : records) {
            QCOMPARE(r.source, history::Source::CsvImport);
            QCOMPARE(QString::fromStdString(r.sourceFile), kOrders);
            QCOMPARE(r.jobId, 1);
            QVERIFY(!r.slip.Edit_Custo1.empty());
        }
    }

    // Importing the same file again must recognise what the history already holds. Those rows
    // start unticked and print only after the user ticks them.
    void ordersPrintedBeforeStartUntickedAndPrintOnlyWhenTicked() {
        HistoryWindow s;
        const auto import = [&] {
            TForm_CsvImport::setFileChooser([](const QString&) { return kOrders; });
            QTest::mouseClick(s.w->SpeedButton_F5, Qt::LeftButton);
            TForm_CsvImport::setFileChooser(nullptr);
            // The first dialog is still a child of the window after close(), so the newest import
            // is the last one in the list.
            return s.w->findChildren<TForm_CsvImport*>().last();
        };
        TForm_CsvImport* first = import();
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        first->Button_PrintClick();
        first->close();
        QCOMPARE(int(HistoryWindow::fake()->submitted.size()), 1);

        // The same export again: both orders are known, unticked, and say where and when.
        TForm_CsvImport* again = import();
        QVERIFY(again != first);
        for (int row : {0, 1}) {
            QVERIFY(!again->isChecked(row));
            QVERIFY2(
                again->stateText(row).startsWith(QStringLiteral("印刷済み（") +
                                                 QString::fromStdString(history::hostDeskName())),
                qPrintable(again->stateText(row)));
        }
        MessageBox::clearScript();
        // Nothing is queued in the script. With no ticked rows, the print stops at a message and
        // submits no job.
        again->Button_PrintClick();
        QCOMPARE(s.questions(), QStringList{QStringLiteral("印刷する行がありません")});
        QCOMPARE(int(HistoryWindow::fake()->submitted.size()), 1);
        // Ticked, one prints again and is recorded again.
        again->setChecked(1, true);
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        again->Button_PrintClick();
        QCOMPARE(int(HistoryWindow::fake()->submitted.size()), 2);
        // Three records: the two from the first print plus a new one for the reprint. Printing
        // again adds a record; it does not update the old one.
        QCOMPARE(int(s.store()->list({}).size()), 3);
    }

    void aSharedServerAwayKeepsTheSlipsAndSaysHowManyWait() {
        // Port 1 of the loopback: nothing answers there.
        HistoryWindow s({{QStringLiteral("mivo_history.ini"),
                          QByteArray("Url=postgresql://mivo@127.0.0.1:1/mivo\r\n")}});
        // Both presses print even though the server cannot be reached. The status bar counts what
        // waits to be sent, here 2.
        s.fillRecipient(QStringLiteral("山田 太郎"), QStringLiteral("100-0005"));
        s.pressF11();
        s.pressF11();
        QCOMPARE(int(HistoryWindow::fake()->submitted.size()), 2);
        QCOMPARE(
            s.w->StatusBar1->currentMessage(),
            QStringLiteral("履歴サーバーに接続できません。送信待ち 2 件（印刷は続けられます）"));
        // Kept in the folder's own file until the server is back.
        QCOMPARE(int(s.store()->list({}).size()), 2);
    }

    void settingsThatNameNoServerAreToldAndNoHistoryOfItsOwnIsMade() {
        // Saved without its Url line: the desk must not quietly record on its own.
        HistoryWindow s({{QStringLiteral("mivo_history.ini"), QByteArray("Desk=A\r\n")}});
        const QString ini = s.dir.filePath(QStringLiteral("mivo_history.ini"));
        // The settings file is refused as the window starts, with exactly one error box that names
        // the file's path.
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
        QVERIFY(MessageBox::shown()[0].text.startsWith(
            QStringLiteral("履歴の設定を使えません。%1 に Url= の行がありません").arg(ini)));
        s.fillRecipient(QStringLiteral("山田 太郎"), QStringLiteral("100-0005"));
        s.pressF11();
        QCOMPARE(int(HistoryWindow::fake()->submitted.size()), 1); // typed by hand: printed
        QVERIFY(s.w->StatusBar1->currentMessage().contains(ini));
        // No history file was created in the folder: the window does not fall back to a history of
        // its own.
        QVERIFY(!QFile::exists(s.dir.filePath(QString::fromLatin1(history::kHistoryFileName))));
    }

    void reprintPutsTheSameSlipOnThePage() {
        HistoryWindow s;
        s.fillRecipient(QStringLiteral("山田 太郎"), QStringLiteral("100-0005"));
        s.w->Edit_G1->setText(QStringLiteral("りんご"));
        s.pressF11();
        // The window moves on to another slip; the history brings the first one back to paper.
        s.fillRecipient(QStringLiteral("佐藤 花子"), QStringLiteral("530-0001"));
        auto* h = s.open<mivo::TForm_History>(Qt::Key_F6);
        QVERIFY(h);
        QCOMPARE(h->Table_Slips->rowCount(), 1);
        // Which desk printed it: the host name unless the settings name the desk.
        QCOMPARE(h->Table_Slips->item(0, 10)->text(),
                 QString::fromStdString(history::hostDeskName()));
        h->Table_Slips->setCurrentCell(0, 0);
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        // The confirmation names the recipient of the selected record, not the person now typed
        // into the window.
        QTest::mouseClick(h->Button_Reprint, Qt::LeftButton);
        QCOMPARE(s.questions(),
                 QStringList{QStringLiteral("山田 太郎 様の送り状を再印刷しますか?")});
        const auto& jobs = HistoryWindow::fake()->submitted;
        QCOMPARE(int(jobs.size()), 2);
        // Page 0 of each submitted PDF is compared word by word, in text and in position. This
        // shows the reprint is built from the recorded slip, not from the window's current fields.
        const auto first = mivo::test::pdfPagesOf(jobs[0].pdf).value(0).words;
        const auto again = mivo::test::pdfPagesOf(jobs[1].pdf).value(0).words;
        QVERIFY(!first.isEmpty());
        QCOMPARE(again.size(), first.size());
        for (int i = 0; i < first.size(); ++i) {
            QCOMPARE(again[i].text, first[i].text);
            QCOMPARE(again[i].xMin, first[i].xMin);
            QCOMPARE(again[i].yMin, first[i].yMin);
        }
        QCOMPARE(h->Table_Slips->rowCount(), 2); // the reprint is in the history too
        QCOMPARE(s.w->Edit_Custo1->text(), QStringLiteral("佐藤 花子")); // the window untouched
    }

    void putBackRecipientOrWholeSlip() {
        HistoryWindow s;
        s.fillRecipient(QStringLiteral("山田 太郎"), QStringLiteral("100-0005"));
        s.w->Edit_G1->setText(QStringLiteral("りんご"));
        s.w->CheckBox_n1->setChecked(true);
        s.pressF11();
        // After clearing, Edit_G1 and the checkbox are given different values, so the test can
        // tell which put-back restores what.
        s.w->BitBtn_CLSClick();
        s.w->Edit_G1->setText(QStringLiteral("みかん"));
        s.w->CheckBox_n1->setChecked(false);

        auto* h = s.open<mivo::TForm_History>(Qt::Key_F6);
        h->Table_Slips->setCurrentCell(0, 0);
        // Button_Recipient copies back only the recipient fields. Button_Slip then brings back the
        // rest, goods text and checkbox included.
        QTest::mouseClick(h->Button_Recipient, Qt::LeftButton);
        QCOMPARE(s.w->Edit_Custo1->text(), QStringLiteral("山田 太郎"));
        QCOMPARE(s.w->Edit_tel->text(), QStringLiteral("03-1234-5678"));
        QCOMPARE(s.w->Edit_G1->text(), QStringLiteral("みかん")); // only the recipient
        QTest::mouseClick(h->Button_Slip, Qt::LeftButton);
        QCOMPARE(s.w->Edit_G1->text(), QStringLiteral("りんご"));
        QVERIFY(s.w->CheckBox_n1->isChecked());
    }

    void trackingNumbersTypedOrScannedAreChecked() {
        HistoryWindow s;
        s.fillRecipient(QStringLiteral("山田 太郎"), QStringLiteral("100-0005"));
        s.pressF11();
        s.fillRecipient(QStringLiteral("佐藤 花子"), QStringLiteral("530-0001"));
        s.pressF11();
        auto* h = s.open<mivo::TForm_History>(Qt::Key_F6);
        // The list is newest first, so row 1 is the slip printed first.
        h->Table_Slips->setCurrentCell(1, 0); // 山田, printed first

        // A wrong check digit is refused with a message and nothing is stored.
        MessageBox::clearScript();
        // The hyphens are not what fails here; the same hyphenated form is accepted below when its
        // check digit is right.
        h->Edit_Tracking->setText(QStringLiteral("1234-5678-9012"));
        QTest::keyClick(h->Edit_Tracking, Qt::Key_Return);
        QCOMPARE(s.questions().size(), 1);
        QVERIFY(s.questions()[0].contains(QStringLiteral("チェック数字")));
        QVERIFY(s.store()->withTracking({}).empty());

        // A scanner types the digits and Enter: stored, and on to the slip printed next.
        h->Edit_Tracking->clear();
        // Entered as "1234-5678-903" but stored as "12345678903", so the hyphens are dropped.
        // After Enter, the selection moves to row 0, the slip printed after it.
        QTest::keyClicks(h->Edit_Tracking, QStringLiteral("1234-5678-903"));
        QTest::keyClick(h->Edit_Tracking, Qt::Key_Return);
        QCOMPARE(h->Table_Slips->currentRow(), 0);
        QTest::keyClicks(h->Edit_Tracking, QStringLiteral("123456789013"));
        QTest::keyClick(h->Edit_Tracking, Qt::Key_Return);
        const auto tracked = s.store()->withTracking({});
        QCOMPARE(int(tracked.size()), 2);
        // withTracking lists 山田's number at index 0 and 佐藤's at index 1.
        QCOMPARE(mivo::fromSjis(tracked[1].slip.Edit_Custo1), QStringLiteral("佐藤 花子"));
        QCOMPARE(tracked[1].tracking, std::string("123456789013"));
        QCOMPARE(tracked[0].tracking, std::string("12345678903"));
        // One scan past the last slip printed overwrites nothing.
        QCOMPARE(h->Table_Slips->currentRow(), -1);
        QVERIFY(h->Label_Next->text().contains(QStringLiteral("最後の送り状")));
        MessageBox::clearScript();
        QTest::keyClicks(h->Edit_Tracking, QStringLiteral("23456789016"));
        QTest::keyClick(h->Edit_Tracking, Qt::Key_Return);
        QCOMPARE(s.questions(), QStringList{QStringLiteral("送り状を選んでください")});
        QCOMPARE(s.store()->withTracking({})[1].tracking, std::string("123456789013"));

        // Searching finds it by the number; deleting asks first.
        h->Edit_Search->setText(QStringLiteral("9013"));
        QCOMPARE(h->Table_Slips->rowCount(), 1);
        h->Table_Slips->setCurrentCell(0, 0);
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        h->Button_DeleteClick();
        QCOMPARE(h->Table_Slips->rowCount(), 0);
        QCOMPARE(s.store()->count(), 1);
    }

    void scanningAJobsSlipsInPageOrderGivesEachOrderItsNumber() {
        HistoryWindow s;
        const QString csv = s.dir.filePath(QStringLiteral("orders.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A UTF-8 file with a byte-order mark, holding three orders. All three print, as the
        // record count of 3 below confirms.
        f.write(
            "\xEF\xBB\xBF注文番号,お届け先郵便番号,お届け先住所,お届け先氏名,お届け先電話番号\r\n"
            "B1,1000005,東京都千代田区丸の内1-1,山田太郎,03-1234-5678\r\n"
            "B2,5300001,大阪府大阪市北区梅田3-1-1,鈴木一郎,06-3333-4444\r\n"
            "B3,0600001,北海道札幌市中央区北一条西2,佐藤花子,011-222-3333\r\n");
        f.close();
        TForm_CsvImport::setFileChooser([&](const QString&) { return csv; });
        QTest::mouseClick(s.w->SpeedButton_F5, Qt::LeftButton);
        TForm_CsvImport::setFileChooser(nullptr);
        auto* d = s.w->findChild<TForm_CsvImport*>();
        QVERIFY(d);
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        d->Button_PrintClick();
        QCOMPARE(int(s.store()->list({}).size()), 3);
        d->close();

        auto* h = s.open<mivo::TForm_History>(Qt::Key_F6);
        QVERIFY(h);
        // Sorted by name, the lines are in neither the print order nor its reverse.
        h->Table_Slips->sortByColumn(1, Qt::AscendingOrder);
        // The guidance names the job's first page before the first scan.
        QVERIFY2(h->Label_Next->text().contains(QStringLiteral("山田太郎")) &&
                     h->Label_Next->text().contains(QStringLiteral("1/3")),
                 qPrintable(h->Label_Next->text()));
        // Scanned in page order, the numbers go to B1, B2 and B3 in the order those orders appear
        // in the file.
        const char* numbers[] = {"12345678903", "23456789016", "34567890125"};
        for (const char* n : numbers) {
            QTest::keyClicks(h->Edit_Tracking, QString::fromLatin1(n));
            QTest::keyClick(h->Edit_Tracking, Qt::Key_Return);
        }
        std::map<std::string, std::string> byOrder;
        for (const history::SlipRecord& r : s.store()->list({}))
            byOrder[r.orderNumber] = r.tracking;
        QCOMPARE(byOrder["B1"], std::string(numbers[0]));
        QCOMPARE(byOrder["B2"], std::string(numbers[1]));
        QCOMPARE(byOrder["B3"], std::string(numbers[2]));
    }

    void aMarketplaceExportsNumbersGoBackInItsOwnUploadLayout() {
        HistoryWindow s;
        const QString tsv = s.dir.filePath(QStringLiteral("orders.txt"));
        QFile f(tsv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two lines share one order id. They become a single record with two items, and the item
        // with quantity 2 keeps that quantity.
        f.write("order-id\torder-item-id\tquantity-purchased\tproduct-name\trecipient-name\t"
                "ship-postal-code\tship-state\tship-city\tship-address-1\tship-phone-number\n"
                "250-1111111-1111111\t11111111111111\t2\tりんご\t山田太郎\t100-0005\t東京都\t"
                "千代田区\t丸の内1-1\t03-1234-5678\n"
                "250-1111111-1111111\t33333333333333\t1\tなし\t山田太郎\t100-0005\t東京都\t"
                "千代田区\t丸の内1-1\t03-1234-5678\n"
                "250-2222222-2222222\t22222222222222\t1\tみかん\t鈴木一郎\t530-0001\t大阪府\t"
                "大阪市北区\t梅田3-1-1\t06-3333-4444\n");
        f.close();
        TForm_CsvImport::setFileChooser([&](const QString&) { return tsv; });
        QTest::mouseClick(s.w->SpeedButton_F5, Qt::LeftButton);
        TForm_CsvImport::setFileChooser(nullptr);
        auto* d = s.w->findChild<TForm_CsvImport*>();
        QVERIFY(d);
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        d->Button_PrintClick();
        d->close();
        const auto records = s.store()->list({});
        QCOMPARE(int(records.size()), 2);
        // The list is newest first, so index 1 is the first order in the file.
        QCOMPARE(records[1].shopSystem, std::string("amazon"));
        QCOMPARE(int(records[1].items.size()), 2); // one parcel of two items
        QCOMPARE(records[1].items[0].itemId, std::string("11111111111111"));
        QCOMPARE(records[1].items[0].quantity, 2);

        auto* h = s.open<mivo::TForm_History>(Qt::Key_F6);
        // The first scan goes to the two-item order and the second to the 250-2222222 order,
        // following page order.
        for (const char* n : {"12345678903", "23456789016"}) {
            QTest::keyClicks(h->Edit_Tracking, QString::fromLatin1(n));
            QTest::keyClick(h->Edit_Tracking, Qt::Key_Return);
        }
        QString suggested;
        const QString out = s.dir.filePath(QStringLiteral("upload.txt"));
        // The stub records the suggested file name and saves to upload.txt in the folder. It is
        // reset as soon as the export has been written.
        mivo::TForm_History::setFileChooser([&](const QString& name) {
            suggested = name;
            return out;
        });
        MessageBox::clearScript();
        h->Button_ExportClick();
        mivo::TForm_History::setFileChooser(nullptr);
        QVERIFY2(suggested.endsWith(QStringLiteral(".txt")), qPrintable(suggested));
        QVERIFY(s.questions().value(0).contains(QStringLiteral("Amazon")));
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The slip's date, whenever the export is made.
        const auto& day = records[1].slip.DateTimePicker_1;
        const QString date =
            QDate(int(day.year()), int(unsigned(day.month())), int(unsigned(day.day())))
                .toString(QStringLiteral("yyyy-MM-dd"));
        // One line per item, with CRLF line endings. Both items of the first order carry the same
        // tracking number and the slip's own date. The carrier-name and ship-method fields are
        // left empty.
        const QByteArray expected =
            "order-id\torder-item-id\tquantity\tship-date\tcarrier-code\tcarrier-name\t"
            "tracking-number\tship-method\r\n"
            "250-1111111-1111111\t11111111111111\t2\t" +
            date.toLatin1() +
            "\tJapan Post\t\t12345678903\t\r\n"
            "250-1111111-1111111\t33333333333333\t1\t" +
            date.toLatin1() +
            "\tJapan Post\t\t12345678903\t\r\n"
            "250-2222222-2222222\t22222222222222\t1\t" +
            date.toLatin1() + "\tJapan Post\t\t23456789016\t\r\n";
        QCOMPARE(written.readAll(), expected);
    }

    void addressBookFillsTheRecipient() {
        HistoryWindow s;
        // Two prints for the same recipient give one address-book row. Column 5 counts the prints:
        // "2".
        for (int i = 0; i < 2; ++i) {
            s.fillRecipient(QStringLiteral("山田 太郎"), QStringLiteral("100-0005"));
            s.pressF11();
        }
        // The window is cleared first, so the filled name and postal code can only have come from
        // the address book.
        s.w->BitBtn_CLSClick();
        auto* book = s.open<mivo::TForm_AddressBook>(Qt::Key_F7);
        QVERIFY(book);
        QCOMPARE(book->Table_Recipients->rowCount(), 1);
        QCOMPARE(book->Table_Recipients->item(0, 5)->text(), QStringLiteral("2"));
        book->Table_Recipients->setCurrentCell(0, 0);
        book->Button_UseClick();
        QCOMPARE(s.w->Edit_Custo1->text(), QStringLiteral("山田 太郎"));
        QCOMPARE(s.w->Edit_Zip->text(), QStringLiteral("100-0005"));
    }

    void aHistoryThatCannotBeWrittenNeverStopsThePrint() {
        HistoryWindow s;
        // XDG_STATE_HOME is pointed inside the test folder, so the desk's waiting file is written
        // there.
        qputenv("XDG_STATE_HOME", s.dir.filePath(QStringLiteral("state")).toLocal8Bit());
        // A directory where the database file should be: it can be neither opened nor set aside.
        QVERIFY(QDir(s.dir.path()).mkdir(QString::fromLatin1(history::kHistoryFileName)));
        s.fillRecipient(QStringLiteral("山田 太郎"), QStringLiteral("100-0005"));
        s.pressF11();
        QCOMPARE(int(HistoryWindow::fake()->submitted.size()), 1);
        // The slip waits in the desk's waiting file until the history takes it.
        QVERIFY2(s.w->StatusBar1->currentMessage().startsWith(
                     QStringLiteral("履歴に記録できないため 1 件を送信待ちとして保存しました")),
                 qPrintable(s.w->StatusBar1->currentMessage()));
        // Only the print confirmation is asked. Failing to write the history shows up in the
        // status bar, not in a box.
        QCOMPARE(s.questions().size(), 1); // only 印刷しますか?, no box about the history
        qunsetenv("XDG_STATE_HOME");
    }
};

// QTEST_MAIN builds the application and runs every private slot of HistoryWindowTest, initTestCase
// first.
QTEST_MAIN(HistoryWindowTest)
#include "history_window_test.moc"
