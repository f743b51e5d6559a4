// "CSV取込": the list of a day's orders, the column correction and its memory, and the print
// of the checked rows as one job that a cancel stops before anything is submitted.
#include "app/form_csv_import.h"
#include "history/waiting.h"
#include "platform/codepage.h"
#include "postal/postal.h"
#include "test_support/pdf_words.h"
#include "window_fixture.h"

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>

namespace {

// Built during static initialisation from MIVO_SOURCE_DIR; if that is unset, the path starts at
// "/batch".
const QString kFixture = qEnvironmentVariable("MIVO_SOURCE_DIR") +
                         QStringLiteral("/batch/tests/fixtures/three_orders_sjis.csv");

// A started window over a fake printer whose jobs the test reads.
struct ImportWindow : StartedWindow {
    // A function-local static gives a non-owning handle to the fake platform after ownership
    // passes to nextPrinterPlatform, so the tests can read the jobs it received.
    static mvprn::FakePrinterPlatform*& fake() {
        static mvprn::FakePrinterPlatform* p = nullptr;
        return p;
    }
    // Runs as the argument to StartedWindow's constructor, so the fake 600×600 dpi printer is in
    // place before the window starts; each window replaces the handle.
    static Files install() {
        auto platform = mvprn::FakePrinterPlatform::withOnePrinter({600, 600});
        fake() = platform.get();
        nextPrinterPlatform() = std::move(platform);
        return {};
    }
    ImportWindow() : StartedWindow(install()) {}

    // Swaps in a chooser that returns `path`, so clicking F5 opens that file without a dialog,
    // then removes it. findChild returns null if the click opened no import window.
    TForm_CsvImport* openWithF5(const QString& path) {
        TForm_CsvImport::setFileChooser([path](const QString&) { return path; });
        QTest::mouseClick(w->SpeedButton_F5, Qt::LeftButton);
        TForm_CsvImport::setFileChooser(nullptr);
        return w->findChild<TForm_CsvImport*>();
    }
};

// A file in the window's folder; Shift-JIS when asked.
QString writeOrders(const StartedWindow& s, const QString& name, const QString& text,
                    bool shiftJis) {
    // If the file cannot be opened, the path is still returned and the later open fails instead.
    const QString path = s.dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(shiftJis ? QByteArray::fromStdString(cp932::fromUtf8(text.toStdString()))
                         : text.toUtf8());
    return path;
}

bool pageSays(const mivo::test::PdfWords& page, const QString& text) {
    return std::any_of(page.words.begin(), page.words.end(),
                       [&](const auto& w) { return w.text.contains(text); });
}

} // namespace

class CsvImportTest : public QObject {
    Q_OBJECT
private slots:
    // The fixture has three orders; the third lacks a postal code, so it is refused and setChecked
    // cannot check it.
    void f5ListsTheRowsAndLeavesTheRefusedOneUnchecked() {
        ImportWindow s;
        QCOMPARE(s.w->SpeedButton_F5->text(), QStringLiteral("CSV取込"));
        QVERIFY(s.w->SpeedButton_F5->isEnabled());
        TForm_CsvImport* d = s.openWithF5(kFixture);
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QVERIFY2(d->Label_File->text().contains(QStringLiteral("Shift-JIS")),
                 qPrintable(d->Label_File->text()));
        QCOMPARE(d->Table_Rows->rowCount(), 3);
        QVERIFY(d->isChecked(0));
        QVERIFY(d->isChecked(1));
        // The row on line 5 has no postal code: named, unchecked, and it cannot be checked.
        QCOMPARE(d->Table_Rows->item(2, 0)->text(), QStringLiteral("5"));
        QCOMPARE(d->Table_Rows->item(2, 1)->text(), QStringLiteral("郵便番号がありません"));
        QVERIFY(!d->isChecked(2));
        d->setChecked(2, true);
        QVERIFY(!d->isChecked(2));
        // Column 3 holds the address and column 4 the building.
        QCOMPARE(d->Table_Rows->item(0, 3)->text(), QStringLiteral("東京都千代田区丸の内1-1"));
        QCOMPARE(d->Table_Rows->item(0, 4)->text(), QStringLiteral("丸ビル"));
        // A screenshot is saved only when MIVO_GRAB_DIR is set.
        if (qEnvironmentVariableIsSet("MIVO_GRAB_DIR"))
            d->grab().save(qEnvironmentVariable("MIVO_GRAB_DIR") + QStringLiteral("/csv.png"));
    }

    // Ignoring column 5 empties the building cell at once. Reading column 8 as a company adds it
    // to the name cell. The mapping is written to mivo_csvmap.ini, and a new window over the same
    // folder reads it back for a file with the same columns.
    void aCorrectedColumnIsAppliedAndRememberedForTheSameColumns() {
        ImportWindow s;
        TForm_CsvImport* d = s.openWithF5(kFixture);
        QVERIFY(d);
        QCOMPARE(d->mapping()[5], batch::Column::Building);
        d->setColumn(5, batch::Column::Ignore);
        QCOMPARE(d->Table_Rows->item(0, 4)->text(), QString());
        d->setColumn(8, batch::Column::Company); // 商品名 read as a company, for the test
        QCOMPARE(d->Table_Rows->item(0, 5)->text(), QStringLiteral("クッキー　山田太郎"));
        QVERIFY(!s.file(QStringLiteral("mivo_csvmap.ini")).isEmpty());
        d->close();

        // Built directly over the same folder, not through F5, so only the saved mapping can carry
        // the corrections over.
        TForm_CsvImport again([] { return slip::SlipEntry{}; }, s.dir.path());
        QVERIFY(again.openFile(kFixture));
        QCOMPARE(again.mapping()[5], batch::Column::Ignore);
        QCOMPARE(again.mapping()[8], batch::Column::Company);
    }

    // Two checked rows give one question with the count, one job and two PDF pages. The printed
    // rows are marked and unchecked; the refused third row is untouched.
    void printSendsTheCheckedRowsAsOneJobAndMarksThem() {
        ImportWindow s;
        TForm_CsvImport* d = s.openWithF5(kFixture);
        QVERIFY(d);
        // The script is cleared first so answers and questions from earlier steps do not leak in;
        // each queued answer answers the next question asked.
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        QTest::mouseClick(d->Button_Print, Qt::LeftButton);
        QCOMPARE(s.questions(), QStringList{QStringLiteral("2 件の送り状を印刷しますか?")});
        QCOMPARE(int(ImportWindow::fake()->submitted.size()), 1);
        QCOMPARE(ImportWindow::fake()->submitted[0].title, QStringLiteral("mivo_DUZIDOR  "));
        QCOMPARE(int(mivo::test::pdfPagesOf(ImportWindow::fake()->submitted[0].pdf).size()), 2);
        for (int r : {0, 1}) {
            QVERIFY(d->isPrinted(r));
            QVERIFY(!d->isChecked(r)); // a second 印刷 does not print them twice
            QCOMPARE(d->Table_Rows->item(r, 1)->text(), QStringLiteral("印刷済み"));
        }
        QVERIFY(!d->isPrinted(2));

        // Answering No prints nothing.
        d->setChecked(0, true);
        mivo::MessageBox::queueAnswer(false);
        d->Button_PrintClick();
        // Answering No leaves the job count at the one from before.
        QCOMPARE(int(ImportWindow::fake()->submitted.size()), 1);
    }

    // Cancelling after the first page and after the last of the two must both submit nothing, so a
    // cancel counts right up to submission.
    void cancelBeforeTheJobIsSubmittedSubmitsNothing_data() {
        QTest::addColumn<int>("cancelAfter");
        QTest::newRow("after the first page") << 1;
        QTest::newRow("after the last page") << 2;
    }
    void cancelBeforeTheJobIsSubmittedSubmitsNothing() {
        QFETCH(int, cancelAfter);
        ImportWindow s;
        TForm_CsvImport* d = s.openWithF5(kFixture);
        QVERIFY(d);
        // Called with the number of pages rendered so far; cancelPrint is called from inside the
        // print run.
        d->onPage = [&](int pagesDone) {
            if (pagesDone == cancelAfter)
                d->cancelPrint();
        };
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        d->Button_PrintClick();
        QVERIFY(ImportWindow::fake()->submitted.empty());
        QCOMPARE(s.questions().last(),
                 QStringLiteral("印刷を中止しました。何も印刷されていません"));
        // A cancelled row stays checked and unprinted, so it can be printed again.
        QVERIFY(!d->isPrinted(0));
        QVERIFY(d->isChecked(0));
    }

    // Row 1 fills the recipient columns and prints for 髙橋, not the orderer 鈴木. Row 2 leaves them
    // blank, so the table shows the orderer's name and the row waits unchecked. Only after the
    // user checks it does a second job print it for 佐藤.
    void aGiftIsPrintedForTheRecipientAndABlankRecipientWaitsForTheUser() {
        ImportWindow s;
        const QString path = writeOrders(
            s, QStringLiteral("gift.csv"),
            QStringLiteral(
                "受注番号,注文者名字,注文者名前,注文者郵便番号1,注文者郵便番号2,"
                "注文者住所：都道府県,"
                "注文者住所：都市区,注文者住所：町以降,送付先名字,送付先名前,送付先名字フリガナ,"
                "送付先郵便番号1,送付先郵便番号2,送付先住所：都道府県,送付先住所：都市区,"
                "送付先住所：町以降,商品名,配送日,お届け時間帯\r\n"
                "A-1,鈴木,一郎,530,0001,大阪府,大阪市北区,梅田1-1,髙橋,花子,タカハシ,100,0005,"
                "東京都,千代田区,丸の内1-1,お歳暮,12/24,午前中\r\n"
                "A-2,佐藤,次郎,060,0001,北海道,札幌市中央区,北一条西2,,,,,,,,,飴,,\r\n"),
            true);
        TForm_CsvImport* d = s.openWithF5(path);
        QVERIFY(d);
        QCOMPARE(d->Table_Rows->item(0, 5)->text(), QStringLiteral("髙橋　花子"));
        // The two postal-code columns 100 and 0005 are joined with a hyphen.
        QCOMPARE(d->Table_Rows->item(0, 2)->text(), QStringLiteral("100-0005"));
        QCOMPARE(d->Table_Rows->item(0, 8)->text(), QStringLiteral("12/24"));
        QCOMPARE(d->Table_Rows->item(0, 9)->text(), QStringLiteral("午前中"));
        QCOMPARE(d->Table_Rows->item(0, 10)->text(), QStringLiteral("A-1"));
        QCOMPARE(d->stateText(0), QStringLiteral("印刷できます（お届け先の列から）"));
        QVERIFY(d->isChecked(0));
        // The second row names no recipient: it would go to the orderer, so it says so and
        // waits unchecked.
        QCOMPARE(d->Table_Rows->item(1, 5)->text(), QStringLiteral("佐藤　次郎"));
        QVERIFY2(d->stateText(1).startsWith(QStringLiteral("確認: お届け先が空欄です")),
                 qPrintable(d->stateText(1)));
        QVERIFY(!d->isChecked(1));
        if (qEnvironmentVariableIsSet("MIVO_GRAB_DIR"))
            d->grab().save(qEnvironmentVariable("MIVO_GRAB_DIR") + QStringLiteral("/gift.png"));

        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        d->Button_PrintClick();
        QCOMPARE(int(ImportWindow::fake()->submitted.size()), 1);
        const auto pages = mivo::test::pdfPagesOf(ImportWindow::fake()->submitted[0].pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pageSays(pages[0], QStringLiteral("髙橋")));
        QVERIFY(!pageSays(pages[0], QStringLiteral("鈴木")));

        // Checked by the user, it prints for the orderer.
        d->setChecked(1, true);
        mivo::MessageBox::queueAnswer(true);
        d->Button_PrintClick();
        QCOMPARE(int(ImportWindow::fake()->submitted.size()), 2);
        // value(0) yields an empty page when the PDF has none, so a missing page fails pageSays
        // instead of indexing past the end.
        QVERIFY(pageSays(mivo::test::pdfPagesOf(ImportWindow::fake()->submitted[1].pdf).value(0),
                         QStringLiteral("佐藤")));
    }

    // A UTF-8 TSV with a BOM and only buyer columns; the postal code carries a leading apostrophe.
    // The note says there is no recipient column, and the row prints for the buyer.
    void aBuyerOnlyFileIsPrintedForTheBuyerAndTheDialogSaysSo() {
        ImportWindow s;
        const QString path = writeOrders(
            s, QStringLiteral("buyers.tsv"),
            QStringLiteral("\uFEFForder-id\tbuyer-name\tbuyer-postal-code\tbuyer-address-1\t"
                           "product-name\n1\t山田 太郎\t'1000005\t東京都千代田区丸の内1-1\t飴\n"),
            false);
        TForm_CsvImport* d = s.openWithF5(path);
        QVERIFY(d);
        // isVisibleTo checks the label against the dialog, whether or not the dialog itself is on
        // screen.
        QVERIFY(d->Label_Note->isVisibleTo(d));
        QVERIFY2(d->Label_Note->text().contains(QStringLiteral("お届け先の列がない")),
                 qPrintable(d->Label_Note->text()));
        QCOMPARE(d->stateText(0), QStringLiteral("印刷できます（お届け先は注文者の列から）"));
        QVERIFY(d->isChecked(0));
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        d->Button_PrintClick();
        QCOMPARE(int(ImportWindow::fake()->submitted.size()), 1);
        QVERIFY(pageSays(mivo::test::pdfPagesOf(ImportWindow::fake()->submitted[0].pdf).value(0),
                         QStringLiteral("山田")));
    }

    // Sixty filler columns plus 郵便番号 and 氏名 give 62 mapping rows, enough to scroll. Wheel turns
    // over a column box must scroll the table and leave the box and the mapping unchanged.
    void theWheelOverAColumnsBoxScrollsTheListAndChangesNothing() {
        ImportWindow s;
        QString heading, sample;
        for (int c = 0; c < 60; ++c) {
            heading += QStringLiteral("列%1,").arg(c);
            sample += QStringLiteral("x,");
        }
        const QString path = writeOrders(s, QStringLiteral("wide.csv"),
                                         heading + QStringLiteral("郵便番号,氏名\n") + sample +
                                             QStringLiteral("1000005,山田\n"),
                                         false);
        TForm_CsvImport* d = s.openWithF5(path);
        QVERIFY(d);
        // The window must be exposed so the table gets real geometry and its scroll bar a maximum
        // above zero.
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QCOMPARE(d->Table_Mapping->rowCount(), 62);
        auto* box = d->Table_Mapping->findChild<QComboBox*>(QStringLiteral("ComboBox_Column1"));
        QVERIFY(box);
        const QString before = box->currentText();
        const batch::Mapping mapping = d->mapping();
        QScrollBar* bar = d->Table_Mapping->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const int scrolled = bar->value();
        // Three notches down and one up: a net move of two notches down, so the scroll value must
        // grow.
        for (const int delta : {-120, -120, 120, -120}) {
            const QPointF at(box->width() / 2.0, box->height() / 2.0);
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        }
        QCOMPARE(box->currentText(), before);
        QVERIFY(d->mapping() == mapping);
        QVERIFY2(bar->value() > scrolled, "the list did not scroll");
    }

    // A postal dictionary is loaded so the codes can be checked against the addresses. Row 1 gets
    // the lost zero back in its code and phone and stays checked. Row 2's restored code does not
    // match its Tokyo address. Row 3's phone is in exponent form and cannot be restored. Both of
    // those wait unchecked.
    void aSpreadsheetsUnicodeTextShowsWhatWasRestoredAndWhatCannotBe() {
        ImportWindow s;
        s.w->setPostalDictionary(postal::loadAsync({POSTAL_FIXTURES "/towns.zipcode"}));
        // Saved as "Unicode text": UTF-16LE with BOM, tabs; the codes and telephones were
        // numbers to the spreadsheet.
        const QString text =
            QStringLiteral("お届け先郵便番号\tお届け先住所\tお届け先氏名\tお届け先電話番号\r\n"
                           "368224\t青森県弘前市文京町1-1\t髙橋 一郎\t9012345678\r\n"
                           "368224\t東京都千代田区丸の内1-1\t山田 花子\t312345678\r\n"
                           "100-0005\t東京都千代田区丸の内1-1\t鈴木 次郎\t9.01235E+09\r\n");
        const QString path = s.dir.filePath(QStringLiteral("unicode.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The bytes FF FE mark UTF-16LE; the code units follow as they are held in memory, two
        // bytes each.
        f.write("\xFF\xFE");
        f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        f.close();
        TForm_CsvImport* d = s.openWithF5(path);
        QVERIFY(d);
        QVERIFY2(d->Label_File->text().contains(QStringLiteral("UTF-16LE")),
                 qPrintable(d->Label_File->text()));
        QCOMPARE(d->Table_Rows->rowCount(), 3);
        QCOMPARE(d->Table_Rows->item(0, 2)->text(), QStringLiteral("036-8224"));
        QCOMPARE(d->Table_Rows->item(0, 5)->text(), QStringLiteral("髙橋 一郎"));
        QCOMPARE(d->Table_Rows->item(0, 6)->text(), QStringLiteral("09012345678"));
        QVERIFY2(d->stateText(0).startsWith(QStringLiteral("印刷できます（")) &&
                     d->stateText(0).contains(QStringLiteral("郵便番号 368224 → 036-8224")) &&
                     d->stateText(0).contains(QStringLiteral("でんわ 9012345678 → 09012345678")),
                 qPrintable(d->stateText(0)));
        QVERIFY(d->isChecked(0));
        QVERIFY2(d->stateText(1).contains(QStringLiteral("この住所と一致しない")),
                 qPrintable(d->stateText(1)));
        QVERIFY(!d->isChecked(1));
        QVERIFY2(d->stateText(2).contains(QStringLiteral("指数表記")), qPrintable(d->stateText(2)));
        QVERIFY(!d->isChecked(2));
        if (qEnvironmentVariableIsSet("MIVO_GRAB_DIR"))
            d->grab().save(qEnvironmentVariable("MIVO_GRAB_DIR") +
                           QStringLiteral("/csv-zeros.png"));
    }

    void itemRowsAreOneLinePerParcelAndASlotChoiceIsOfferedForTheSameValue() {
        ImportWindow s;
        const QString path = writeOrders(
            s, QStringLiteral("cart.csv"),
            QStringLiteral("2026年12月 出荷分\n\n"
                           "注文番号,送付先氏名,送付先郵便番号,送付先住所,商品名,数量,配達時間帯\n"
                           "A1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご,1,夜間\n"
                           "A1,,,,みかん,2,\n"
                           "A2,鈴木一郎,530-0001,大阪府大阪市北区梅田3-1-1,紅茶,1,夜間\n"
                           "A3,佐藤花子,060-0001,北海道札幌市中央区北一条西2,ジャム,1,指定なし\n"),
            false);
        TForm_CsvImport* d = s.openWithF5(path);
        QVERIFY(d);
        QCOMPARE(d->Table_Rows->rowCount(), 3);
        // Four data lines become three parcels because of the merged A1 order.
        QVERIFY2(d->Label_File->text().contains(QStringLiteral("4 行 → 3 件")),
                 qPrintable(d->Label_File->text()));
        QVERIFY2(d->Label_Note->text().contains(QStringLiteral("3行目を見出しとして読みました")),
                 qPrintable(d->Label_Note->text()));
        QCOMPARE(d->Table_Rows->item(0, 0)->text(), QStringLiteral("4, 5"));
        QCOMPARE(d->Table_Rows->item(0, 11)->text(), QStringLiteral("りんご / みかん ×2"));
        QCOMPARE(d->Table_Rows->item(0, 10)->text(), QStringLiteral("A1"));
        QVERIFY(d->rows()[2].printable()); // 指定なし is no wish
        QVERIFY(!d->rows()[0].printable());
        QVERIFY(!d->rows()[1].printable());

        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        auto* box = d->Table_Rows->findChild<QComboBox*>(QStringLiteral("ComboBox_Slot0"));
        QVERIFY(box);
        const int morning = box->findText(QStringLiteral("午前中"));
        box->setCurrentIndex(morning);
        // setCurrentIndex emits no activated signal, so it is emitted by hand as a user's click
        // would.
        emit box->activated(morning);
        QCOMPARE(mivo::MessageBox::shown().size(), 1);
        QCOMPARE(mivo::MessageBox::shown()[0].text,
                 QStringLiteral("時間帯が「夜間」の他の 1 件にも同じものを選びますか?"));
        QVERIFY(d->rows()[0].printable());
        QVERIFY(d->rows()[1].printable());
        QVERIFY(d->isChecked(1));
        QCOMPARE(d->Table_Rows->item(1, 9)->text(), QStringLiteral("午前中"));
    }

    // A refused slot shows a placeholder in the row's box. Picking 午前中 makes the row printable and
    // checked and puts CheckBox_t1 or CheckBox_t71 into the entry, and the printed page then
    // carries a ○ mark.
    void aRefusedTimeSlotIsChosenInTheRowAndPrinted() {
        ImportWindow s;
        const QString path = writeOrders(
            s, QStringLiteral("night.csv"),
            QStringLiteral(
                "郵便番号,住所,氏名,配達時間帯\n1000005,東京都千代田区丸の内1-1,山田,夜間\n"),
            false);
        TForm_CsvImport* d = s.openWithF5(path);
        QVERIFY(d);
        QVERIFY(!d->rows()[0].printable());
        QVERIFY(!d->isChecked(0));
        auto* box = d->Table_Rows->findChild<QComboBox*>(QStringLiteral("ComboBox_Slot0"));
        QVERIFY(box);
        QCOMPARE(box->currentText(), QStringLiteral("（選んでください）"));
        const int morning = box->findText(QStringLiteral("午前中"));
        QVERIFY(morning > 1);
        box->setCurrentIndex(morning);
        emit box->activated(morning); // as a click on the list entry does
        QVERIFY(d->rows()[0].printable());
        QVERIFY(d->isChecked(0));
        QCOMPARE(d->Table_Rows->item(0, 9)->text(), QStringLiteral("午前中"));
        QVERIFY2(d->stateText(0).contains(QStringLiteral("時間帯は選んだ時間帯")),
                 qPrintable(d->stateText(0)));
        const slip::SlipEntry& e = d->rows()[0].entry;
        QVERIFY(e.CheckBox_t1 || e.CheckBox_t71);

        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        d->Button_PrintClick();
        QCOMPARE(int(ImportWindow::fake()->submitted.size()), 1);
        QVERIFY(pageSays(mivo::test::pdfPagesOf(ImportWindow::fake()->submitted[0].pdf).value(0),
                         QStringLiteral("○")));
    }

    // While the window prints, mivo_batch is started on the same export and folder after the first
    // page and given 1.5 s. The window's single job holds both orders. The tool exits with 1,
    // names order A001 and writes no PDF, so no order is printed twice.
    void aWindowAndAToolOnOneExportPrintEachOrderOnce() {
        ImportWindow s;
        TForm_CsvImport* d = s.openWithF5(kFixture);
        QVERIFY(d);
        // mivo_batch starts on the same export and folder while the window prints.
        QProcess tool;
        const QString toolPdf = s.dir.filePath(QStringLiteral("tool.pdf"));
        d->onPage = [&](int pagesDone) {
            if (pagesDone != 1)
                return;
            // The tool path comes from MIVO_BATCH at build time; its output PDF goes into the test
            // folder so its absence can be checked.
            tool.start(QStringLiteral(MIVO_BATCH),
                       {kFixture, QStringLiteral("--type"), QStringLiteral("0"),
                        QStringLiteral("--dpi"), QStringLiteral("72"), QStringLiteral("--out"),
                        toolPdf, QStringLiteral("--folder"), s.dir.path()});
            tool.waitForStarted();
            QTest::qWait(1500); // it reaches the orders while the window still holds them
        };
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        d->Button_PrintClick();
        QVERIFY(tool.waitForFinished(60000));
        const QString said = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(int(ImportWindow::fake()->submitted.size()), 1);
        QCOMPARE(int(mivo::test::pdfPagesOf(ImportWindow::fake()->submitted[0].pdf).size()), 2);
        // Both orders were the window's: the tool printed neither.
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY2(said.contains(QStringLiteral("注文番号 A001 は")), qPrintable(said));
        QVERIFY(!QFile::exists(toolPdf));
    }

    // XDG_STATE_HOME is pointed into the test folder, and a directory stands where the history
    // file would be, so the history cannot open. Answering No to the second question submits
    // nothing. Answering Yes twice prints one job and stores both slips in the waiting file.
    void aHistoryThatCannotCheckTheOrdersIsAskedAboutOnceAndTheSlipsWait() {
        ImportWindow s;
        qputenv("XDG_STATE_HOME", s.dir.filePath(QStringLiteral("state")).toLocal8Bit());
        // A folder in place of the history file: the history cannot be used.
        QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("mivo_history.sqlite")));
        TForm_CsvImport* d = s.openWithF5(kFixture);
        QVERIFY(d);
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        mivo::MessageBox::queueAnswer(false);
        d->Button_PrintClick();
        QCOMPARE(s.questions().size(), 2);
        QCOMPARE(s.questions()[1],
                 QStringLiteral("履歴を使えないため、印刷済みか確かめられません。\n確かめずに 2 "
                                "件を印刷しますか?\n（印刷した送り状は送信待ちとして保存し、履歴"
                                "が使えるようになったら送ります）"));
        QVERIFY(ImportWindow::fake()->submitted.empty());

        mivo::MessageBox::queueAnswer(true);
        mivo::MessageBox::queueAnswer(true);
        d->Button_PrintClick();
        QCOMPARE(int(ImportWindow::fake()->submitted.size()), 1);
        // Two slips are left waiting for the history to become usable.
        QCOMPARE(history::WaitingFile::open(s.dir.path().toStdString(), {})->count(), 2);
        qunsetenv("XDG_STATE_HOME");
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(CsvImportTest)
#include "csv_import_test.moc"
