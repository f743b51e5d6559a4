// "CSV取込" in the real entry window, all the way to a private print server: three orders
// arrive as one job of three pages, each slip's texts where the layout puts them.
#include "app/form_csv_import.h"
#include "app/form_main.h"
#include "printer/cups_platform.h"
#include "printer/mv_printers.h"
#include "printer/pdf_destination.h"
#include "test_support/pdf_words.h"
#include "test_support/private_cups_server.h"
#include "test_support/slip_run.h"
#include "widgets/fonts.h"
#include "widgets/message_box.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using mivo::MessageBox;

// Runs the real entry window against a private print server started once in initTestCase;
// previousDir keeps the run's working folder so it can be restored after the test changes it.
class BatchPrintE2ETest : public QObject {
    Q_OBJECT
    mivo::test::PrivateCupsServer server;
    QString previousDir = QDir::currentPath();

private slots:
    // The queue offers only 600 dpi with no margin. Printing goes through a PDF destination over
    // the print server platform, and scripted message boxes take queued answers instead of
    // waiting.
    void initTestCase() {
        mivo::registerFontSubstitutions();
        QVERIFY2(server.start(), qPrintable(server.error()));
        mivo::test::PpdOptions ppd;
        ppd.resolutions = {600};
        ppd.defaultResolution = 600;
        ppd.margin = 0;
        QVERIFY2(server.addPdfQueue(QStringLiteral("slips"), ppd), qPrintable(server.error()));
        SetSharedMvPrinterPlatform(
            std::make_unique<mvprn::PdfDestinationPlatform>(mvprn::makeCupsPlatform()));
        MessageBox::setScripted(true);
    }

    // Releases the shared printer set up in initTestCase and restores the working folder.
    void cleanupTestCase() {
        ReleaseSharedMvPrinter();
        QDir::setCurrent(previousDir);
    }

    void threeOrdersArriveAsOneJobOfThreePages() {
        QTemporaryDir work;
        // ﾕ00720 on the queue, moved 12 dots down and 8 left.
        QVERIFY(mivo::test::writeFile(
            work.filePath(QStringLiteral("mivo_a500.ini")),
            mivo::test::registrationSection(1, 0, QStringLiteral("slips"), 12, -8)));
        // The sender's zip, two address lines, name and phone.
        QVERIFY(mivo::test::writeFile(
            work.filePath(QStringLiteral("my0.txt")),
            mivo::test::senderFile({QStringLiteral("987-6543"), QStringLiteral("大阪府大阪市北区"),
                                    QStringLiteral("梅田２－２"), QStringLiteral("佐藤花子"),
                                    QStringLiteral("06-9876-5432")})));
        // UTF-8 with BOM and LF, as a spreadsheet saves it.
        const QString csv = work.filePath(QStringLiteral("orders.csv"));
        QFile orders(csv);
        QVERIFY(orders.open(QIODevice::WriteOnly));
        // The second order's second address line is a quoted field holding a line break; only its
        // first line is looked for on the page.
        orders.write(
            "\xEF\xBB\xBF"
            "送付先郵便番号,送付先住所1,送付先住所2,送付先氏名,送付先電話番号,商品名\n"
            "1000001,東京都千代田区千代田1-1,,山田太郎,03-1111-1111,書籍\n"
            "2220033,神奈川県横浜市港北区新横浜2-3,\"第2ビル\n5F\",鈴木次郎,045-222-2222,衣類\n"
            "9800811,宮城県仙台市青葉区一番町4-5,,高橋三郎,022-333-3333,食品\n");
        orders.close();
        // The ini file and the sender file sit in work, which becomes the working folder before
        // the window is made.
        QDir::setCurrent(work.path());
        // Jobs already on the server are counted first, so exactly one new job is expected.
        const int jobsBefore = int(server.jobs().size());

        MessageBox::clearScript();
        auto w = std::make_unique<TForm_Main>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Selects type 1, the type registered in the ini, and runs the change handler directly.
        w->ComboBox_SEL->setCurrentIndex(1);
        w->ComboBox_SELChange();

        // The file chooser is replaced only around the F5 press that opens the import dialog, so
        // later dialogs are unaffected.
        TForm_CsvImport::setFileChooser([csv](const QString&) { return csv; });
        QTest::keyClick(w->Edit_Zip, Qt::Key_F5);
        TForm_CsvImport::setFileChooser(nullptr);
        auto* d = w->findChild<TForm_CsvImport*>();
        QVERIFY(d);
        QCOMPARE(d->Table_Rows->rowCount(), 3);
        // The print button asks for confirmation; the queued yes lets printing go ahead, and the
        // shown texts prove that exactly one question was asked.
        MessageBox::queueAnswer(true);
        QTest::mouseClick(d->Button_Print, Qt::LeftButton);
        QStringList boxes;
        for (const auto& s : MessageBox::shown())
            boxes << s.text;
        QCOMPARE(boxes, QStringList{QStringLiteral("3 件の送り状を印刷しますか?")});

        QVERIFY(server.waitForOutput(QStringLiteral("slips")));
        const auto jobs = server.jobs();
        QCOMPARE(int(jobs.size()), jobsBefore + 1);
        QCOMPARE(jobs.back().title, QStringLiteral("mivo_DUZIDOR  "));
        const auto pages = mivo::test::pdfPages(server.outputPdf(QStringLiteral("slips")));
        QCOMPARE(pages.size(), 3);

        // Positions for type 1. The third field of each item is the page, so each order must be on
        // its own page, in CSV order.
        const mivo::test::SlipPlaces& at = mivo::test::slipPlaces(1);
        const QList<mivo::test::PlacedText> items = {
            {QStringLiteral("1"), at.zip[0].at, 0},
            {QStringLiteral("東京都千代田区千代田1-1"), at.add1, 0},
            {QStringLiteral("山田太郎"), at.name, 0},
            {QStringLiteral("書籍"), at.goods[0], 0},
            {QStringLiteral("佐藤花子"), at.senderName, 0},
            {QStringLiteral("2"), at.zip[0].at, 1},
            {QStringLiteral("神奈川県横浜市港北区新横浜2-3"), at.add1, 1},
            {QStringLiteral("第2ビル"), at.add2, 1},
            {QStringLiteral("鈴木次郎"), at.name, 1},
            {QStringLiteral("衣類"), at.goods[0], 1},
            {QStringLiteral("9"), at.zip[0].at, 2},
            {QStringLiteral("宮城県仙台市青葉区一番町4-5"), at.add1, 2},
            {QStringLiteral("高橋三郎"), at.name, 2},
            {QStringLiteral("佐藤花子"), at.senderName, 2},
        };
        // Each text is checked against 600 dpi and the ini's offsets of 12 dots down and 8 left.
        const QStringList misses = mivo::test::misplacedTexts(pages, items, 600, 12, -8);
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QLatin1Char('\n'))));
        // Each imported row is marked as printed.
        for (int r = 0; r < 3; ++r)
            QVERIFY(d->isPrinted(r));
        // The window is destroyed before the working folder is restored.
        w.reset();
        QDir::setCurrent(previousDir);
    }
};

QTEST_MAIN(BatchPrintE2ETest)
#include "batch_print_e2e_test.moc"
