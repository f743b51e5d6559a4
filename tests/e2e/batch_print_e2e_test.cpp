// "CSV取込" in the real entry window, all the way to a private print server: three orders
// arrive as one job of three pages, each slip's texts where the layout puts them.
#include "app/form_csv_import.h"
#include "app/form_main.h"
#include "platform/codepage.h"
#include "printer/cups_platform.h"
#include "printer/mv_printers.h"
#include "printer/pdf_destination.h"
#include "slip/slip_types.h"
#include "test_support/pdf_words.h"
#include "test_support/private_cups_server.h"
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

class BatchPrintE2ETest : public QObject {
    Q_OBJECT
    mivo::test::PrivateCupsServer server;
    QString previousDir = QDir::currentPath();

private slots:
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

    void cleanupTestCase() {
        ReleaseSharedMvPrinter();
        QDir::setCurrent(previousDir);
    }

    void threeOrdersArriveAsOneJobOfThreePages() {
        QTemporaryDir work;
        // ﾕ00720 on the queue, moved 12 dots down and 8 left.
        QFile reg(work.filePath(QStringLiteral("mivo_a500.ini")));
        QVERIFY(reg.open(QIODevice::WriteOnly));
        reg.write("[" + QByteArray::fromStdString(slip::slipTypes()[1].sjis) +
                  "]\r\nPrnName=slips\r\nPrnNoIndex=0\r\nmvPrn_Top=12\r\nmvPrn_Left=-8\r\n");
        reg.close();
        QFile sender(work.filePath(QStringLiteral("my0.txt")));
        QVERIFY(sender.open(QIODevice::WriteOnly));
        sender.write(QByteArray::fromStdString(cp932::fromUtf8(
            "987-6543\r\n大阪府大阪市北区\r\n梅田２－２\r\n佐藤花子\r\n06-9876-5432\r\n")));
        sender.close();
        // UTF-8 with BOM and LF, as a spreadsheet saves it.
        const QString csv = work.filePath(QStringLiteral("orders.csv"));
        QFile orders(csv);
        QVERIFY(orders.open(QIODevice::WriteOnly));
        orders.write(
            "\xEF\xBB\xBF"
            "送付先郵便番号,送付先住所1,送付先住所2,送付先氏名,送付先電話番号,商品名\n"
            "1000001,東京都千代田区千代田1-1,,山田太郎,03-1111-1111,書籍\n"
            "2220033,神奈川県横浜市港北区新横浜2-3,\"第2ビル\n5F\",鈴木次郎,045-222-2222,衣類\n"
            "9800811,宮城県仙台市青葉区一番町4-5,,高橋三郎,022-333-3333,食品\n");
        orders.close();
        QDir::setCurrent(work.path());
        const int jobsBefore = int(server.jobs().size());

        MessageBox::clearScript();
        auto w = std::make_unique<TForm_Main>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->ComboBox_SEL->setCurrentIndex(1);
        w->ComboBox_SELChange();

        TForm_CsvImport::setFileChooser([csv](const QString&) { return csv; });
        QTest::keyClick(w->Edit_Zip, Qt::Key_F5);
        TForm_CsvImport::setFileChooser(nullptr);
        auto* d = w->findChild<TForm_CsvImport*>();
        QVERIFY(d);
        QCOMPARE(d->Table_Rows->rowCount(), 3);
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

        struct Item {
            int page;
            QString text;
            int x, y; // layout units of ﾕ00720
        };
        const Item items[] = {
            {0, QStringLiteral("1"), 345, 55},
            {0, QStringLiteral("東京都千代田区千代田1-1"), 290, 170},
            {0, QStringLiteral("山田太郎"), 300, 280},
            {0, QStringLiteral("書籍"), 750, 260},
            {0, QStringLiteral("佐藤花子"), 340, 525},
            {1, QStringLiteral("2"), 345, 55},
            {1, QStringLiteral("神奈川県横浜市港北区新横浜2-3"), 290, 170},
            {1, QStringLiteral("第2ビル"), 290, 220},
            {1, QStringLiteral("鈴木次郎"), 300, 280},
            {1, QStringLiteral("衣類"), 750, 260},
            {2, QStringLiteral("9"), 345, 55},
            {2, QStringLiteral("宮城県仙台市青葉区一番町4-5"), 290, 170},
            {2, QStringLiteral("高橋三郎"), 300, 280},
            {2, QStringLiteral("佐藤花子"), 340, 525},
        };
        for (const Item& it : items) {
            const QString miss = mivo::test::layoutMisplacement(pages[it.page].words, it.text, it.x,
                                                                it.y, 600, 12, -8);
            QVERIFY2(miss.isEmpty(),
                     qPrintable(QStringLiteral("page %1: ").arg(it.page + 1) + miss));
        }
        for (int r = 0; r < 3; ++r)
            QVERIFY(d->isPrinted(r));
        w.reset();
        QDir::setCurrent(previousDir);
    }
};

QTEST_MAIN(BatchPrintE2ETest)
#include "batch_print_e2e_test.moc"
