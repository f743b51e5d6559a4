// F11 in the real entry window, all the way to a private print server: the job arrives under
// its title and every text of the slip stands where the layout puts it, to the printer dot.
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
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using mivo::MessageBox;
using mivo::test::PpdOptions;
using mivo::test::PrivateCupsServer;

namespace {

// One slip type's section of the registration file (CP932, CR LF).
QByteArray registration(int type, int printerIndex, const QString& printerName, int top, int left) {
    const std::string section = slip::slipTypes()[static_cast<std::size_t>(type)].sjis;
    QByteArray out = "[" + QByteArray::fromStdString(section) + "]\r\n";
    out +=
        "PrnName=" + QByteArray::fromStdString(cp932::fromUtf8(printerName.toStdString())) + "\r\n";
    out += "PrnNoIndex=" + QByteArray::number(printerIndex) + "\r\n";
    out += "mvPrn_Top=" + QByteArray::number(top) + "\r\n";
    out += "mvPrn_Left=" + QByteArray::number(left) + "\r\n";
    return out;
}

const QString kQueue360 = QStringLiteral("slip360");
const QString kQueue600 = QStringLiteral("slip600");
constexpr double kMargin360 = 18; // points of unprintable border of the 360 dpi queue

} // namespace

class PrintE2ETest : public QObject {
    Q_OBJECT
    PrivateCupsServer server;
    QTemporaryDir pdfDir;
    QString previousDir = QDir::currentPath();

private slots:
    void initTestCase() {
        mivo::registerFontSubstitutions();
        QVERIFY2(server.start(), qPrintable(server.error()));
        PpdOptions at360;
        at360.resolutions = {360, 720};
        at360.defaultResolution = 360;
        at360.margin = int(kMargin360);
        QVERIFY2(server.addPdfQueue(kQueue360, at360), qPrintable(server.error()));
        PpdOptions at600;
        at600.resolutions = {600};
        at600.defaultResolution = 600;
        at600.margin = 0;
        QVERIFY2(server.addPdfQueue(kQueue600, at600), qPrintable(server.error()));
        // The program's own printer object, over this server and the PDF-file destination.
        SetSharedMvPrinterPlatform(
            std::make_unique<mvprn::PdfDestinationPlatform>(mvprn::makeCupsPlatform()));
        mvprn::PdfDestinationPlatform::setFileChooser(
            [this](const QString&) { return pdfDir.filePath(QStringLiteral("slip.pdf")); });
        MessageBox::setScripted(true);
    }

    void cleanupTestCase() {
        mvprn::PdfDestinationPlatform::setFileChooser(nullptr);
        ReleaseSharedMvPrinter();
        QDir::setCurrent(previousDir);
    }

    void f11PrintsTheSlipWhereTheLayoutSays_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<double>("margin");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        // Visible printers: the two queues in name order, then the PDF-file destination.
        QTest::newRow("ﾕ00712 at 360 dpi, offsets")
            << 0 << kQueue360 << 360 << kMargin360 << 15 << -20;
        QTest::newRow("ﾕ00720 at 600 dpi") << 1 << kQueue600 << 600 << 0.0 << 0 << 0;
        QTest::newRow("ﾕ00725 at 600 dpi, offsets") << 3 << kQueue600 << 600 << 0.0 << -7 << 12;
        QTest::newRow("ﾕ00763 to a PDF file")
            << 5 << mvprn::PdfDestinationPlatform::destinationName() << 600 << 0.0 << 30 << 5;
    }
    void f11PrintsTheSlipWhereTheLayoutSays() {
        QFETCH(int, type);
        QFETCH(QString, destination);
        QFETCH(int, dpi);
        QFETCH(double, margin);
        QFETCH(int, top);
        QFETCH(int, left);
        const QStringList visible = {kQueue360, kQueue600,
                                     mvprn::PdfDestinationPlatform::destinationName()};
        const bool toFile = destination == visible[2];

        QTemporaryDir work;
        QFile reg(work.filePath(QStringLiteral("mivo_a500.ini")));
        QVERIFY(reg.open(QIODevice::WriteOnly));
        reg.write(registration(type, int(visible.indexOf(destination)), destination, top, left));
        reg.close();
        // The sender of the first tab comes from its file at start.
        QFile sender(work.filePath(QStringLiteral("my0.txt")));
        QVERIFY(sender.open(QIODevice::WriteOnly));
        sender.write(QByteArray::fromStdString(cp932::fromUtf8(
            "987-6543\r\n大阪府大阪市北区\r\n梅田２－２\r\n佐藤花子\r\n06-9876-5432\r\n")));
        sender.close();
        QDir::setCurrent(work.path());
        const int jobsBefore = int(server.jobs().size());
        QFile::remove(pdfDir.filePath(QStringLiteral("slip.pdf")));

        MessageBox::clearScript();
        auto w = std::make_unique<TForm_Main>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->ComboBox_SEL->setCurrentIndex(type);
        w->ComboBox_SELChange();
        QCOMPARE(w->Label_Prn_Top->text(), QString::number(top));
        w->Edit_Zip->setText(QStringLiteral("123-4567"));
        w->Edit_Add1->setText(QStringLiteral("東京都千代田区丸の内"));
        w->Edit_Custo1->setText(QStringLiteral("山田太郎"));
        w->Edit_Zip->setFocus();

        MessageBox::queueAnswer(true);
        QTest::keyClick(w->Edit_Zip, Qt::Key_F11);
        QStringList boxes;
        for (const auto& s : MessageBox::shown())
            boxes << s.text;
        QVERIFY2(boxes == QStringList{QStringLiteral("印刷しますか?")}, // and no error box
                 qPrintable(boxes.join(QStringLiteral(" | "))));
        QCOMPARE(w->Label_dpix, QString::number(dpi));

        QString pdf;
        if (toFile) {
            pdf = pdfDir.filePath(QStringLiteral("slip.pdf"));
        } else {
            QVERIFY(server.waitForOutput(destination));
            const auto jobs = server.jobs();
            QCOMPARE(int(jobs.size()), jobsBefore + 1);
            QCOMPARE(jobs.back().title, QStringLiteral("mivo_DUZIDOR  "));
            QCOMPARE(jobs.back().printer, destination);
            pdf = server.outputPdf(destination);
        }
        const auto words = mivo::test::pdfWords(pdf).words;
        QVERIFY2(!words.isEmpty(), qPrintable(pdf));

        const bool familyA = type == 1 || type == 2;
        struct Item {
            QString text;
            int x, y; // layout units
        };
        const Item items[] = {
            {QStringLiteral("1"), familyA ? 345 : 315, familyA ? 55 : 65},
            {QStringLiteral("4"), familyA ? 485 : 490, familyA ? 55 : 65},
            {QStringLiteral("7"), familyA ? 620 : 655, familyA ? 55 : 65},
            {QStringLiteral("東京都千代田区丸の内"), 290, familyA ? 170 : 155},
            {QStringLiteral("山田太郎"), 300, 280},
            {QStringLiteral("佐藤花子"), 340, 525},
            {familyA ? QStringLiteral("9") : QStringLiteral("987"), familyA ? 335 : 375, 370},
        };
        const double dot = 72.0 / dpi;
        for (const auto& it : items) {
            const double x = margin + (std::round(it.x * dpi / 160.0) + left) * dot;
            const double y = margin + (std::round(it.y * dpi / 160.0) + top) * dot;
            const QString miss = mivo::test::misplacement(words, it.text, x, y, dot);
            QVERIFY2(miss.isEmpty(), qPrintable(miss));
        }
        w.reset();
        QDir::setCurrent(previousDir);
    }
};

QTEST_MAIN(PrintE2ETest)
#include "print_e2e_test.moc"
