// "CSV取込": the list of a day's orders, the column correction and its memory, and the print
// of the checked rows as one job that a cancel stops before anything is submitted.
#include "app/form_csv_import.h"
#include "test_support/pdf_words.h"
#include "window_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString kFixture = qEnvironmentVariable("MIVO_SOURCE_DIR") +
                         QStringLiteral("/batch/tests/fixtures/three_orders_sjis.csv");

// A started window over a fake printer whose jobs the test reads.
struct ImportWindow : StartedWindow {
    static mvprn::FakePrinterPlatform*& fake() {
        static mvprn::FakePrinterPlatform* p = nullptr;
        return p;
    }
    static Files install() {
        auto platform = mvprn::FakePrinterPlatform::withOnePrinter({600, 600});
        fake() = platform.get();
        nextPrinterPlatform() = std::move(platform);
        return {};
    }
    ImportWindow() : StartedWindow(install()) {}

    TForm_CsvImport* openWithF5(const QString& path) {
        TForm_CsvImport::setFileChooser([path](const QString&) { return path; });
        QTest::mouseClick(w->SpeedButton_F5, Qt::LeftButton);
        TForm_CsvImport::setFileChooser(nullptr);
        return w->findChild<TForm_CsvImport*>();
    }
};

int pageCount(const QByteArray& pdf) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("job.pdf")));
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write(pdf);
    f.close();
    return int(mivo::test::pdfPages(f.fileName()).size());
}

} // namespace

class CsvImportTest : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(d->Table_Rows->item(0, 3)->text(), QStringLiteral("東京都千代田区丸の内1-1"));
        QCOMPARE(d->Table_Rows->item(0, 4)->text(), QStringLiteral("丸ビル"));
        if (qEnvironmentVariableIsSet("MIVO_GRAB_DIR"))
            d->grab().save(qEnvironmentVariable("MIVO_GRAB_DIR") + QStringLiteral("/csv.png"));
    }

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

        TForm_CsvImport again([] { return slip::SlipEntry{}; }, s.dir.path());
        QVERIFY(again.openFile(kFixture));
        QCOMPARE(again.mapping()[5], batch::Column::Ignore);
        QCOMPARE(again.mapping()[8], batch::Column::Company);
    }

    void printSendsTheCheckedRowsAsOneJobAndMarksThem() {
        ImportWindow s;
        TForm_CsvImport* d = s.openWithF5(kFixture);
        QVERIFY(d);
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        QTest::mouseClick(d->Button_Print, Qt::LeftButton);
        QCOMPARE(s.questions(), QStringList{QStringLiteral("2 件の送り状を印刷しますか?")});
        QCOMPARE(int(ImportWindow::fake()->submitted.size()), 1);
        QCOMPARE(ImportWindow::fake()->submitted[0].title, QStringLiteral("mivo_DUZIDOR  "));
        QCOMPARE(pageCount(ImportWindow::fake()->submitted[0].pdf), 2);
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
        QCOMPARE(int(ImportWindow::fake()->submitted.size()), 1);
    }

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
        QVERIFY(!d->isPrinted(0));
        QVERIFY(d->isChecked(0));
    }
};

QTEST_MAIN(CsvImportTest)
#include "csv_import_test.moc"
