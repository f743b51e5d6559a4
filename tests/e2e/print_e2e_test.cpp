// F11 in the real entry window, all the way to a private print server: the job arrives under
// its title and every text of the slip stands where the layout puts it, to the printer dot.
#include "app/form_main.h"
#include "printer/cups_platform.h"
#include "printer/form_slip97yprn.h"
#include "printer/mv_printers.h"
#include "printer/pdf_destination.h"
#include "slip/calibration_sheet.h"
#include "test_support/pdf_words.h"
#include "test_support/private_cups_server.h"
#include "test_support/slip_run.h"
#include "widgets/fonts.h"
#include "widgets/message_box.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

using mivo::MessageBox;
using mivo::test::PpdOptions;
using mivo::test::PrivateCupsServer;

namespace {

// The first queue listed; its registration index is 0, the 600 dpi queue's is 1 and the PDF-file
// destination's is 2.
const QString kQueue360 = QStringLiteral("slip360");
const QString kQueue600 = QStringLiteral("slip600");
constexpr double kMargin360 = 18; // points of unprintable border of the 360 dpi queue
// The sender's five lines in the order senderFile writes them; [0] (postal code) and [3] (name)
// are checked on the printed page.
const QStringList kSender = {QStringLiteral("987-6543"), QStringLiteral("大阪府大阪市北区"),
                             QStringLiteral("梅田２－２"), QStringLiteral("佐藤花子"),
                             QStringLiteral("06-9876-5432")};

// The entry window started in the current folder, the slip type chosen; none when it is not
// shown.
std::unique_ptr<TForm_Main> startWindow(int type) {
    MessageBox::clearScript();
    auto w = std::make_unique<TForm_Main>();
    w->show();
    // A window that is not exposed in time gives nullptr, so the caller's QVERIFY fails instead of
    // the test pressing keys on nothing.
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    // The change handler is called by hand after setting the index, so the window applies the
    // chosen slip type before the test goes on.
    w->ComboBox_SEL->setCurrentIndex(type);
    w->ComboBox_SELChange();
    return w;
}

// A working folder with this registration and the sender of the first tab, made current.
bool prepareFolder(const QTemporaryDir& work, const QByteArray& registration) {
    // The steps short-circuit in order, so the folder is made current only after both files are
    // written, and a failed write leaves the current folder as it was.
    return mivo::test::writeFile(work.filePath(QStringLiteral("mivo_a500.ini")), registration) &&
           mivo::test::writeFile(work.filePath(QStringLiteral("my0.txt")),
                                 mivo::test::senderFile(kSender)) &&
           QDir::setCurrent(work.path());
}

} // namespace

// One print server serves every test and is started once in initTestCase; tests change the current
// folder, so each one restores previousDir before it ends.
class PrintE2ETest : public QObject {
    Q_OBJECT
    PrivateCupsServer server;
    QTemporaryDir pdfDir;
    // Read when the object is built, before any test makes a work folder current.
    QString previousDir = QDir::currentPath();

private slots:
    // Sets up two queues: a 360 dpi one with an 18 pt border and 720 dpi on offer, and a
    // borderless 600 dpi one that is made the server default.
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
        // The default is set back to this queue after every row of
        // registeredDefaultIsTheUsersChoice.
        QVERIFY2(server.setDefault(kQueue600), qPrintable(server.error()));
        // The program's own printer object, over this server and the PDF-file destination.
        SetSharedMvPrinterPlatform(
            std::make_unique<mvprn::PdfDestinationPlatform>(mvprn::makeCupsPlatform()));
        // A fixed path in pdfDir stands in for the file dialog, so the PDF-file destination writes
        // where the test reads.
        mvprn::PdfDestinationPlatform::setFileChooser(
            [this](const QString&) { return pdfDir.filePath(QStringLiteral("slip.pdf")); });
        // Message boxes return queued answers and are recorded for MessageBox::shown() instead of
        // waiting for a user.
        MessageBox::setScripted(true);
    }

    // Undoes initTestCase's process-wide settings: the file chooser, the shared printer object and
    // the current folder.
    void cleanupTestCase() {
        mvprn::PdfDestinationPlatform::setFileChooser(nullptr);
        ReleaseSharedMvPrinter();
        QDir::setCurrent(previousDir);
    }

    // type is the slip-type index in ComboBox_SEL, margin is the printable-area origin in points,
    // and top and left are the registered offsets in dots.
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
    // The destination's index in the visible list goes into the registration, so a mismatch
    // between list order and registration shows up as a wrong queue.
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
        // For the PDF-file row, visible.indexOf gives 2, which matches the registration the window
        // reads.
        QVERIFY(prepareFolder(
            work, mivo::test::registrationSection(type, int(visible.indexOf(destination)),
                                                  destination, top, left)));
        // Counted before printing, so the test can require exactly one new job.
        const int jobsBefore = int(server.jobs().size());
        // Removing an earlier row's file means a print that writes nothing leaves no words to
        // match, and the check fails.
        QFile::remove(pdfDir.filePath(QStringLiteral("slip.pdf")));

        auto w = startWindow(type);
        QVERIFY(w);
        // The top offset label proves that the registration was read from the work folder.
        QCOMPARE(w->Label_Prn_Top->text(), QString::number(top));
        w->Edit_Zip->setText(QStringLiteral("123-4567"));
        w->Edit_Add1->setText(QStringLiteral("東京都千代田区丸の内"));
        w->Edit_Custo1->setText(QStringLiteral("山田太郎"));
        // F11 goes to the focused zip field, as a user's key press would.
        w->Edit_Zip->setFocus();

        // The confirmation "印刷しますか?" is answered yes; any further box would show up in the list
        // below.
        MessageBox::queueAnswer(true);
        QTest::keyClick(w->Edit_Zip, Qt::Key_F11);
        QStringList boxes;
        for (const auto& s : MessageBox::shown())
            boxes << s.text;
        QVERIFY2(boxes == QStringList{QStringLiteral("印刷しますか?")}, // and no error box
                 qPrintable(boxes.join(QStringLiteral(" | "))));
        // The resolution the window used has to be the queue's default, not another one it offers
        // (720 for the 360 dpi queue).
        QCOMPARE(w->Label_dpix, QString::number(dpi));

        QString pdf;
        if (toFile) {
            pdf = pdfDir.filePath(QStringLiteral("slip.pdf"));
        } else {
            // Waits (bounded) until the queue's device has written the whole PDF, so the file is
            // not read half-written.
            QVERIFY(server.waitForOutput(destination));
            const auto jobs = server.jobs();
            QCOMPARE(int(jobs.size()), jobsBefore + 1);
            // The title, two trailing spaces included, must match exactly.
            QCOMPARE(jobs.back().title, QStringLiteral("mivo_DUZIDOR  "));
            QCOMPARE(jobs.back().printer, destination);
            pdf = server.outputPdf(destination);
        }
        const mivo::test::SlipPlaces& at = mivo::test::slipPlaces(type);
        QList<mivo::test::PlacedText> items = at.zipTexts(QStringLiteral("123-4567"));
        items += {{QStringLiteral("東京都千代田区丸の内"), at.add1},
                  {QStringLiteral("山田太郎"), at.name},
                  {kSender[3], at.senderName}};
        items += at.senderZipTexts(kSender[0]);
        const QStringList misses =
            mivo::test::misplacedTexts({mivo::test::pdfWords(pdf)}, items, dpi, top, left, margin);
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QLatin1Char('\n'))));
        // The window is destroyed before the folder is restored; the work folder goes when it
        // leaves scope afterwards.
        w.reset();
        QDir::setCurrent(previousDir);
    }

    // A slip type registered to the system default printer (-1) gets the default as libcups
    // means it: LPDEST, then PRINTER, then the user's lpoptions default, then the server's. A
    // choice that names no listed printer is passed over without a word.
    void registeredDefaultIsTheUsersChoice_data() {
        QTest::addColumn<QByteArray>("lpoptions"); // the Default line's printer; empty: no file
        QTest::addColumn<QByteArray>("printer");   // PRINTER; empty: unset
        QTest::addColumn<QByteArray>("lpdest");
        QTest::addColumn<QString>("serverDefault"); // the second queue, not the first listed
        QTest::addColumn<QString>("expected");
        // An empty lpoptions means no file is written, and an empty PRINTER or LPDEST means the
        // variable is unset.
        const QByteArray q360 = kQueue360.toUtf8(), q600 = kQueue600.toUtf8();
        const QByteArray none;
        QTest::newRow("the server's") << none << none << none << kQueue600 << kQueue600;
        QTest::newRow("lpoptions") << q360 << none << none << kQueue600 << kQueue360;
        // Only the part before the slash names the queue, so the instance "draft" still selects
        // the 600 dpi queue.
        QTest::newRow("an instance in lpoptions")
            << q600 + "/draft" << none << none << kQueue360 << kQueue600;
        QTest::newRow("PRINTER") << none << q360 << none << kQueue600 << kQueue360;
        QTest::newRow("PRINTER over lpoptions") << q360 << q600 << none << kQueue360 << kQueue600;
        QTest::newRow("LPDEST over PRINTER") << none << q600 << q360 << kQueue600 << kQueue360;
        // The server's default must win when the named printer is not listed.
        QTest::newRow("PRINTER names no queue")
            << none << QByteArray("gone") << none << kQueue600 << kQueue600;
        QTest::newRow("lpoptions names no queue")
            << QByteArray("gone") << none << none << kQueue600 << kQueue600;
    }
    // Every piece of shared state is restored before the checks, because a failing QCOMPARE
    // returns at once and would otherwise leave the variables and lpoptions for the next row.
    void registeredDefaultIsTheUsersChoice() {
        QFETCH(QByteArray, lpoptions);
        QFETCH(QByteArray, printer);
        QFETCH(QByteArray, lpdest);
        QFETCH(QString, serverDefault);
        QFETCH(QString, expected);
        QVERIFY2(server.setDefault(serverDefault), qPrintable(server.error()));
        // The test's own home (an empty folder of its own) is where libcups looks.
        const QString userOptions = QDir::home().filePath(QStringLiteral(".cups/lpoptions"));
        // libcups reads the user's options under home, so the .cups folder has to exist before the
        // file is written.
        QVERIFY(!QDir::homePath().isEmpty() && QDir::home().mkpath(QStringLiteral(".cups")));
        QVERIFY(lpoptions.isEmpty() ||
                mivo::test::writeFile(userOptions, "Default " + lpoptions + "\n"));
        // Unsetting an empty value keeps one row's PRINTER or LPDEST from carrying over into the
        // next.
        const auto setOrUnset = [](const char* name, const QByteArray& value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        setOrUnset("PRINTER", printer);
        setOrUnset("LPDEST", lpdest);
        // A program started now: its printer object takes its first look at the server.
        SetSharedMvPrinterPlatform(
            std::make_unique<mvprn::PdfDestinationPlatform>(mvprn::makeCupsPlatform()));

        QTemporaryDir work;
        // Printer index -1 with no name registers slip type 0 to the system default printer.
        QVERIFY(prepareFolder(work, mivo::test::registrationSection(0, -1, QString(), 0, 0)));
        auto w = startWindow(0);
        QVERIFY(w);
        // The printer combo shows the name the program picked as the default.
        const QString shown = w->ComboBox1->currentText();
        QStringList boxes;
        for (const auto& b : MessageBox::shown())
            boxes << b.text;
        w.reset();
        QDir::setCurrent(previousDir);
        QFile::remove(userOptions);
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
        QVERIFY2(server.setDefault(kQueue600), qPrintable(server.error()));
        QCOMPARE(shown, expected);
        // An unknown name has to be passed over with no message box at all.
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QStringLiteral(" | "))));
    }

    // "位置合わせ用紙を印刷" in the adjustment dialog: one job on the slip type's queue, printed
    // with offset 0 whatever is registered, each cross where F11 then puts its text.
    void calibrationSheetMarksTheFormOnTheRegisteredQueue_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<double>("margin");
        QTest::newRow("ﾕ00712 at 360 dpi") << 0 << kQueue360 << 360 << kMargin360;
        QTest::newRow("ﾕ00763 at 600 dpi") << 5 << kQueue600 << 600 << 0.0;
    }
    // The registration carries offsets 15 and -20, yet the expected crosses below add none, which
    // checks that the sheet prints at offset 0.
    void calibrationSheetMarksTheFormOnTheRegisteredQueue() {
        QFETCH(int, type);
        QFETCH(QString, queue);
        QFETCH(int, dpi);
        QFETCH(double, margin);
        QTemporaryDir work;
        QVERIFY(prepareFolder(work, mivo::test::registrationSection(
                                        type, queue == kQueue360 ? 0 : 1, queue, 15, -20)));
        const int jobsBefore = int(server.jobs().size());

        auto w = startWindow(type);
        QVERIFY(w);
        // The adjustment dialog belongs to the main window and is shown here by hand.
        TForm_SLIP97YPrn* d = w->Form_SLIP97YPrn;
        d->show();
        d->BitBtn_MM->click();
        // At 360 dpi the label reads "360×360 dpi".
        QCOMPARE(d->Label_Dpi->text(), QStringLiteral("%1×%1 dpi").arg(dpi));
        MessageBox::queueAnswer(true);
        d->BitBtn_Sheet->click();
        QStringList boxes;
        for (const auto& shown : MessageBox::shown())
            boxes << shown.text;
        // The only box allowed is the confirmation "位置合わせ用紙を印刷しますか?".
        QVERIFY2(boxes == QStringList{QStringLiteral("位置合わせ用紙を印刷しますか?")},
                 qPrintable(boxes.join(QStringLiteral(" | "))));
        QVERIFY(d->isVisible()); // the dialog stays for the millimetres

        QVERIFY(server.waitForOutput(queue));
        const auto jobs = server.jobs();
        QCOMPARE(int(jobs.size()), jobsBefore + 1);
        QCOMPARE(jobs.back().title, QStringLiteral("mivo_DUZIDOR  "));
        QCOMPARE(jobs.back().printer, queue);
        const QString pdf = server.outputPdf(queue);
        bool heading = false;
        // startsWith is used because pdftotext may split the Japanese heading into several words.
        for (const auto& word : mivo::test::pdfWords(pdf).words)
            heading = heading || word.text.startsWith(QStringLiteral("位置合わせ用紙"));
        QVERIFY(heading);

        // The printable origin in dots: an 18 pt border at 360 dpi is 90 dots; at 600 dpi there is
        // no border.
        const double originDots = margin * dpi / 72.0;
        // 14 mm in dots, truncated: 14 × 360 / 25.4 is 198.4, so the crop is a 396-pixel square
        // around the expected cross.
        const int half = int(14 * dpi / 25.4);
        for (const slip::CalibrationMark& m : slip::calibrationMarks(std::size_t(type))) {
            // Rounded to whole dots, as layoutMisplacement rounds: layout x 800 at 360 dpi is 1800
            // dots, plus 90 is 1890.
            const double x = originDots + std::round(m.at.x * dpi / 160.0);
            const double y = originDots + std::round(m.at.y * dpi / 160.0);
            const QRect crop(int(x) - half, int(y) - half, 2 * half, 2 * half);
            // Rasterised at the queue's dpi, one pixel per printer dot, so the crop and the
            // expected place share one grid.
            const QImage around = mivo::test::pdfRaster(pdf, dpi, dpi, crop);
            QVERIFY(!around.isNull());
            // crossCentre works in crop pixels; adding the crop's corner moves the result into
            // page pixels.
            const QPointF found = mivo::test::crossCentre(around) + QPointF(crop.topLeft());
            // Each cross must lie within one dot of its expected place on both axes.
            QVERIFY2(std::abs(found.x() - x) <= 1 && std::abs(found.y() - y) <= 1,
                     qPrintable(QStringLiteral("%1: cross at %2,%3, expected %4,%5")
                                    .arg(m.label)
                                    .arg(found.x())
                                    .arg(found.y())
                                    .arg(x)
                                    .arg(y)));
        }
        // The dialog is hidden before the window that owns it is destroyed.
        d->hide();
        w.reset();
        QDir::setCurrent(previousDir);
    }
};

QTEST_MAIN(PrintE2ETest)
#include "print_e2e_test.moc"
