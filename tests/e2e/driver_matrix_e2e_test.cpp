// F11 in the real entry window on queues made from the printer drivers Debian ships, each on a
// private print server: the job completes through the driver, the document the program
// submitted is on the queue's default paper with the slip's texts within one printer dot of
// the layout at the queue's own resolution on each axis, and a tray reaches the driver only
// when the user chose one.
#include "app/form_main.h"
#include "printer/cups_platform.h"
#include "printer/mv_printers.h"
#include "printer/pdf_destination.h"
#include "printer/setup_dialog.h"
#include "test_support/pdf_words.h"
#include "test_support/private_cups_server.h"
#include "test_support/private_ipp_printer.h"
#include "test_support/slip_run.h"
#include "widgets/fonts.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using mivo::MessageBox;
using mivo::test::PrivateCupsServer;
using mivo::test::PrivateIppPrinter;

namespace {

// How a queue's driver is installed, as an administrator would.
enum class Made {
    Foomatic,      // a PPD from the Foomatic database: model = "printer driver"
    DriverProgram, // a PPD from a CUPS driver program: model = "program ppd-name"
    ServerModel,   // lpadmin -m model: the server's own driver files
    PpdFile,       // lpadmin -P model: a PPD a package installs
    Everywhere,    // lpadmin -m everywhere on the private IPP Everywhere printer
    Raw,           // no driver at all
};

struct Queue {
    QString name;
    Made made;
    QString model;
    QStringList defaults; // lpadmin -o: the defaults the administrator set
    int dpiX, dpiY;
    double paperWidth, paperHeight; // points
    double originX, originY;        // the printable area's top-left corner, points
    QString paperName;              // the default paper as the printer lines show it
    QString driver;                 // the filter or backend that drives the printer
    QString defaultTray;            // what the printer lines show; empty: the queue names none
    QString tray;                   // a tray to choose in the setup dialog; empty: none
    QString trayOption;             // the option the driver receives for it
};

void PrintTo(const Queue& q, std::ostream* os) {
    *os << q.name.toStdString();
}

const QString kDriverDir = QStringLiteral("/usr/lib/cups/driver/");

// The slip's recipient (postal code, address, name) and the sender of the first tab.
const QStringList kRecipient = {QStringLiteral("123-4567"), QStringLiteral("東京都千代田区丸の内"),
                                QStringLiteral("山田太郎")};
const QStringList kSender = {QStringLiteral("987-6543"), QStringLiteral("大阪府大阪市北区"),
                             QStringLiteral("梅田２－２"), QStringLiteral("佐藤花子"),
                             QStringLiteral("06-9876-5432")};

const std::vector<Queue>& queues() {
    // One queue a paragraph, its fields in the order of Queue.
    // clang-format off
    static const std::vector<Queue> list = {
        // A 24-pin ESC/P impact printer through Foomatic and Ghostscript at its draft
        // resolution, the kind that prints multi-part slips.
        {QStringLiteral("epson_lq500"), Made::Foomatic, QStringLiteral("Epson-LQ-500 epson"),
         {QStringLiteral("Resolution=360x180dpi"), QStringLiteral("PageSize=A4")},
         360, 180, 595, 842, 18, 36,
         QStringLiteral("A4 (210 x 297 mm)"), QStringLiteral("foomatic-rip"), {}, {}, {}},
        // The same printer set up for its continuous forms: the form's own size as the queue's
        // default, which the server reports as "unknown"; the PPD's hardware margins apply.
        {QStringLiteral("epson_lq500_form"), Made::Foomatic, QStringLiteral("Epson-LQ-500 epson"),
         {QStringLiteral("Resolution=360x180dpi"), QStringLiteral("PageSize=Custom.210x120mm")},
         360, 180, 210 * 72 / 25.4, 120 * 72 / 25.4, 18, 36,
         QStringLiteral("210 x 120 mm"), QStringLiteral("foomatic-rip"), {}, {}, {}},
        // The same kind through the server's own 24-pin driver, at its default.
        {QStringLiteral("epson_24pin"), Made::ServerModel,
         QStringLiteral("drv:///sample.drv/epson24.ppd"), {},
         120, 60, 612, 792, 18, 18,
         QStringLiteral("レター (215.9 x 279.4 mm)"), QStringLiteral("rastertoepson"), {}, {}, {}},
        // And on continuous forms measured in inches.
        {QStringLiteral("epson_24pin_form"), Made::ServerModel,
         QStringLiteral("drv:///sample.drv/epson24.ppd"), {QStringLiteral("PageSize=Custom.9x5in")},
         120, 60, 9 * 72, 5 * 72, 18, 18,
         QStringLiteral("228.6 x 127 mm"), QStringLiteral("rastertoepson"), {}, {}, {}},
        // A photo inkjet through Gutenprint at 1440 x 720 dpi; its sizes print without borders.
        {QStringLiteral("gutenprint_r800"), Made::DriverProgram,
         QStringLiteral("gutenprint.5.3 gutenprint.5.3://escp2-r800/expert"),
         {QStringLiteral("Resolution=1440x720dpi"), QStringLiteral("PageSize=A4")},
         1440, 720, 595, 842, 0, 0,
         QStringLiteral("A4 (210 x 297 mm) フチなし"), QStringLiteral("rastertogutenprint.5.3"),
         QStringLiteral("Standard"), QStringLiteral("Manual Sheet Guide"),
         QStringLiteral("InputSlot=Velvet")},
        // A PCL laser through Foomatic with several trays, "Printer Default" first.
        {QStringLiteral("laserjet4"), Made::Foomatic, QStringLiteral("HP-LaserJet_4 ljet4"),
         {QStringLiteral("PageSize=A4")},
         600, 600, 595, 842, 18, 36,
         QStringLiteral("A4 (210 x 297 mm)"), QStringLiteral("foomatic-rip"),
         QStringLiteral("Printer Default"), QStringLiteral("Lower Tray"),
         QStringLiteral("InputSlot=Lower")},
        // A PCL laser through the server's own driver, its administrator made tray 2 the
        // default.
        {QStringLiteral("laserjet_pcl"), Made::ServerModel,
         QStringLiteral("drv:///sample.drv/laserjet.ppd"), {QStringLiteral("InputSlot=Tray2")},
         300, 300, 612, 792, 18, 36,
         QStringLiteral("レター (215.9 x 279.4 mm)"), QStringLiteral("rastertohp"),
         QStringLiteral("Tray 2"), QStringLiteral("Tray 1"), QStringLiteral("InputSlot=Tray1")},
        // CUPS-PDF's own driver, whose sizes have no borders.
        {QStringLiteral("cups_pdf"), Made::PpdFile,
         QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"), {},
         300, 300, 595, 842, 0, 0,
         QStringLiteral("A4 (210 x 297 mm) フチなし"), QStringLiteral("pdftops"), {}, {}, {}},
        // A driverless IPP Everywhere printer: its trays and its default tray (the second) come
        // from the printer itself.
        {QStringLiteral("everywhere"), Made::Everywhere, {}, {},
         600, 600, 612, 792, 18, 18,
         QStringLiteral("レター (215.9 x 279.4 mm)"), QStringLiteral("ipp"),
         QStringLiteral("Main"), QStringLiteral("ByPassTray"), QStringLiteral("InputSlot=ByPassTray")},
        // A label printer on its 4 x 6 inch shipping labels, the printable area a fraction of a
        // point in.
        {QStringLiteral("dymo_4xl"), Made::DriverProgram,
         QStringLiteral("dymo dymo:0/cups/model/lw4xl.ppd"), {},
         300, 300, 296, 452, 4.08, 15.92,
         QStringLiteral("104.4 x 159.4 mm"), QStringLiteral("raster2dymolw"), {}, {}, {}},
        // A thermal label printer at 203 dpi on 4 x 5 inch labels.
        {QStringLiteral("zebra_zpl"), Made::ServerModel,
         QStringLiteral("drv:///sample.drv/zebra.ppd"), {},
         203, 203, 288, 360, 0, 0,
         QStringLiteral("101.6 x 127 mm フチなし"), QStringLiteral("rastertolabel"), {}, {}, {}},
        // A raw queue passes the document on untouched and names no paper or resolution: the
        // program's own page (A4 without borders) at its fallback resolution.
        {QStringLiteral("raw"), Made::Raw, {}, {},
         mvprn::kCupsFallbackDpi, mvprn::kCupsFallbackDpi, 595, 842, 0, 0,
         QStringLiteral("A4 (210 x 297 mm) フチなし"), {}, {}, {}, {}},
    };
    // clang-format on
    return list;
}

QString run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return program + QStringLiteral(" hung");
    }
    if (output)
        *output = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") +
               QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

// The private print server with every queue whose driver is installed, and the IPP printer.
class Matrix : public ::testing::Environment {
public:
    static Matrix* instance;
    PrivateCupsServer server;
    PrivateIppPrinter ipp;
    std::map<QString, QString> skipped; // queue -> the driver that is not installed
    std::map<QString, QString> failed;  // queue -> why it could not be made

    void SetUp() override {
        instance = this;
        mivo::registerFontSubstitutions();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        QDir(server.folder()).mkpath(QStringLiteral("drivers"));
        for (const Queue& q : queues()) {
            const QString why = missingDriver(q);
            if (!why.isEmpty()) {
                skipped[q.name] = why;
                continue;
            }
            const QString error = make(q);
            if (!error.isEmpty())
                failed[q.name] = error;
        }
        SetSharedMvPrinterPlatform(
            std::make_unique<mvprn::PdfDestinationPlatform>(mvprn::makeCupsPlatform()));
        MessageBox::setScripted(true);
        TMvPrinterSetupDialog::setScripted(true);
    }

    void TearDown() override {
        ReleaseSharedMvPrinter();
        server.stop();
        ipp.stop();
    }

private:
    static QString missingDriver(const Queue& q) {
        auto file = [](const QString& path) {
            return QFileInfo::exists(path) ? QString() : path + QStringLiteral(" is not installed");
        };
        switch (q.made) {
        case Made::Foomatic:
            if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
                return QStringLiteral("ghostscript is not installed");
            if (!run(QStringLiteral("perl"),
                     {QStringLiteral("-MFoomatic::DB"), QStringLiteral("-e1")})
                     .isEmpty())
                return QStringLiteral("foomatic-db-engine is not installed");
            return file(QStringLiteral("/usr/share/foomatic/db/source/driver/") +
                        q.model.section(u' ', 1) + QStringLiteral(".xml"));
        case Made::DriverProgram:
            return file(kDriverDir + q.model.section(u' ', 0, 0));
        case Made::ServerModel:
            return file(QStringLiteral("/usr/share/cups/drv/") +
                        q.model.section(u'/', 3, 3)); // drv:///FILE/...
        case Made::PpdFile:
            return file(q.model);
        case Made::Everywhere:
            return PrivateIppPrinter::available()
                       ? QString()
                       : QStringLiteral("ippeveprinter or dbus-daemon is not installed");
        case Made::Raw:
            return {};
        }
        return {};
    }

    // Installs the queue; the reason when that fails.
    QString make(const Queue& q) {
        QStringList args = {QStringLiteral("-p"), q.name, QStringLiteral("-E")};
        const QString ppd =
            server.folder() + QStringLiteral("/drivers/") + q.name + QStringLiteral(".ppd");
        QByteArray text;
        QString error;
        switch (q.made) {
        case Made::Foomatic:
            // What foomatic-ppdfile does for one printer and driver, without its look through
            // the whole database first.
            error = run(QStringLiteral("perl"),
                        {QStringLiteral("-MFoomatic::DB"), QStringLiteral("-e"),
                         QStringLiteral("$db = Foomatic::DB->new(); $db->getdat($ARGV[1], "
                                        "$ARGV[0]) or die; print $db->getppd();"),
                         q.model.section(u' ', 0, 0), q.model.section(u' ', 1, 1)},
                        &text);
            break;
        case Made::DriverProgram:
            error = run(kDriverDir + q.model.section(u' ', 0, 0),
                        {QStringLiteral("cat"), q.model.section(u' ', 1, 1)}, &text);
            break;
        case Made::ServerModel:
            args << QStringLiteral("-m") << q.model;
            break;
        case Made::PpdFile:
            args << QStringLiteral("-P") << q.model;
            break;
        case Made::Everywhere:
            if (!ipp.start(QStringLiteral("Mivo Everywhere")))
                return ipp.error();
            args << QStringLiteral("-v") << ipp.uri() << QStringLiteral("-m")
                 << QStringLiteral("everywhere");
            break;
        case Made::Raw:
            args << QStringLiteral("-m") << QStringLiteral("raw");
            break;
        }
        if (!error.isEmpty())
            return error;
        if (!text.isEmpty()) {
            QFile f(ppd);
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
                return QStringLiteral("cannot write ") + ppd;
            args << QStringLiteral("-P") << ppd;
        }
        // The driver's output goes nowhere; what it was given is what the tests read.
        if (q.made != Made::Everywhere)
            args << QStringLiteral("-v") << QStringLiteral("file:///dev/null");
        for (const QString& o : q.defaults)
            args << QStringLiteral("-o") << o;
        return server.lpadmin(args) ? QString() : server.error();
    }
};

Matrix* Matrix::instance = nullptr;

// The queue, or why the test cannot use it: a driver that is not installed skips, a queue that
// could not be made fails.
bool usable(const Queue& q) {
    Matrix& m = *Matrix::instance;
    if (const auto it = m.failed.find(q.name); it != m.failed.end()) {
        ADD_FAILURE() << "cannot make the queue: " << it->second.toStdString();
        return false;
    }
    return m.skipped.find(q.name) == m.skipped.end();
}

// The job the program submitted on F11: one new job on the queue.
struct Submitted {
    int id = 0;
    QString options; // as the queue's first filter received them
    mivo::test::PdfWords page;
};

// The entry window with slip type ﾕ00712 registered to the queue; chooses the queue's tray in
// the setup dialog when asked to, then prints with F11.
void printWithF11(const Queue& q, bool chooseTray, Submitted& out) {
    Matrix& m = *Matrix::instance;
    TMvPrinter& printer = SharedMvPrinter();
    const int index = int(printer.GetPrinterNames().indexOf(q.name));
    ASSERT_GE(index, 0) << printer.GetPrinterNames().join(u' ').toStdString();

    QTemporaryDir work;
    ASSERT_TRUE(mivo::test::writeFile(work.filePath(QStringLiteral("mivo_a500.ini")),
                                      mivo::test::registrationSection(0, index, q.name, 0, 0)));
    ASSERT_TRUE(mivo::test::writeFile(work.filePath(QStringLiteral("my0.txt")),
                                      mivo::test::senderFile(kSender)));
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(work.path());
    int lastJob = 0;
    for (const auto& j : m.server.jobs())
        lastJob = std::max(lastJob, j.id);

    MessageBox::clearScript();
    auto w = std::make_unique<TForm_Main>();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->ComboBox_SEL->setCurrentIndex(0);
    w->ComboBox_SELChange();
    EXPECT_EQ(w->ComboBox1->currentText(), q.name);
    EXPECT_EQ(w->ComboBox3->currentText(), q.defaultTray) << "the queue's default tray";
    if (q.defaultTray.isEmpty()) {
        EXPECT_EQ(w->ComboBox3->count(), 0) << "no trays of the printer shown before";
    }
    EXPECT_EQ(w->ComboBox2->currentText(), q.paperName) << "the queue's default paper";
    if (chooseTray) {
        TMvPrinterSetupDialog::queueAnswer([&q](QDialog& dialog) {
            auto* sources = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox_Source"));
            const int k = sources ? sources->findText(q.tray) : -1;
            EXPECT_GE(k, 0) << "no tray " << q.tray.toStdString();
            if (k < 0)
                return false;
            sources->setCurrentIndex(k);
            return true;
        });
        QTest::mouseClick(w->BitBtn_PrnSet, Qt::LeftButton);
        EXPECT_EQ(w->ComboBox3->currentText(), q.tray);
    }
    w->Edit_Zip->setText(kRecipient[0]);
    w->Edit_Add1->setText(kRecipient[1]);
    w->Edit_Custo1->setText(kRecipient[2]);
    w->Edit_Zip->setFocus();
    MessageBox::queueAnswer(true);
    QTest::keyClick(w->Edit_Zip, Qt::Key_F11);
    QStringList boxes;
    for (const auto& s : MessageBox::shown())
        boxes << s.text;
    EXPECT_EQ(boxes, QStringList{QStringLiteral("印刷しますか?")}) << "and no error box";
    EXPECT_EQ(w->Label_dpix, QString::number(q.dpiX));
    EXPECT_EQ(w->Label_dpiy, QString::number(q.dpiY));
    w.reset();
    QDir::setCurrent(previousDir);

    std::vector<int> submitted;
    for (const auto& j : m.server.jobs())
        if (j.id > lastJob)
            submitted.push_back(j.id);
    ASSERT_EQ(submitted.size(), 1u);
    out.id = submitted.front();
    const int state = m.server.waitForJob(out.id, 120000);
    EXPECT_EQ(state, IPP_JSTATE_COMPLETED) << "the job ended in state " << state << "; see "
                                           << m.server.folder().toStdString() << "/logs/error_log";
    if (!q.driver.isEmpty()) {
        EXPECT_TRUE(m.server.ranWithoutErrors(out.id, q.driver)) << q.driver.toStdString();
    }
    out.options = m.server.filterOptions(out.id);
    out.page = mivo::test::pdfWords(m.server.submittedDocument(out.id));
}

class DriverQueue : public ::testing::TestWithParam<Queue> {};

TEST_P(DriverQueue, F11PrintsEveryTextAtTheQueuesDotsOnItsDefaultPaperWithoutATray) {
    const Queue& q = GetParam();
    if (!usable(q))
        GTEST_SKIP() << Matrix::instance->skipped[q.name].toStdString();
    Submitted job;
    ASSERT_NO_FATAL_FAILURE(printWithF11(q, false, job));

    EXPECT_NEAR(job.page.pageWidth, q.paperWidth, 0.5) << "the queue's default paper";
    EXPECT_NEAR(job.page.pageHeight, q.paperHeight, 0.5) << "the queue's default paper";
    const mivo::test::SlipPlaces& at = mivo::test::slipPlaces(0);
    QList<mivo::test::PlacedText> texts = at.zipTexts(kRecipient[0]);
    texts += {{kRecipient[1], at.add1}, {kRecipient[2], at.name}, {kSender[3], at.senderName}};
    texts += at.senderZipTexts(kSender[0]);
    // A label narrower than the slip has no place for its right-hand texts.
    QList<mivo::test::PlacedText> onThePaper;
    for (const auto& t : texts)
        if (q.originX + t.at.x() * 72 / 160.0 < q.paperWidth &&
            q.originY + t.at.y() * 72 / 160.0 < q.paperHeight)
            onThePaper.push_back(t);
    EXPECT_GE(onThePaper.size(), 5) << "the address, the names and some digits at least";
    const QStringList misses = mivo::test::misplacedTexts(
        {job.page}, onThePaper, mivo::test::DotGrid{q.dpiX, q.dpiY, q.originX, q.originY, 0, 0});
    EXPECT_TRUE(misses.isEmpty()) << misses.join(u'\n').toStdString();

    EXPECT_TRUE(job.options.contains(QStringLiteral("print-scaling=none")))
        << job.options.toStdString();
    for (const char* tray : {"InputSlot", "media-source", "media-col"})
        EXPECT_FALSE(job.options.contains(QLatin1String(tray)))
            << "no tray unless chosen: " << job.options.toStdString();
    // The default paper is the queue's own: the job names none, so the driver keeps its own.
    EXPECT_FALSE(job.options.contains(QLatin1String(" media=")) ||
                 job.options.startsWith(QLatin1String("media=")))
        << job.options.toStdString();
    if (q.made == Made::Everywhere) {
        EXPECT_EQ(Matrix::instance->ipp.lastJobMediaSource(), QString())
            << "the printer itself was told no tray";
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, DriverQueue, ::testing::ValuesIn(queues()),
                         [](const auto& info) { return info.param.name.toStdString(); });

std::vector<Queue> queuesWithTrays() {
    std::vector<Queue> list;
    for (const Queue& q : queues())
        if (!q.tray.isEmpty())
            list.push_back(q);
    return list;
}

class TrayQueue : public ::testing::TestWithParam<Queue> {};

TEST_P(TrayQueue, AChosenTrayReachesTheDriver) {
    const Queue& q = GetParam();
    if (!usable(q))
        GTEST_SKIP() << Matrix::instance->skipped[q.name].toStdString();
    Submitted job;
    ASSERT_NO_FATAL_FAILURE(printWithF11(q, true, job));
    EXPECT_TRUE(job.options.contains(q.trayOption)) << job.options.toStdString();
    if (q.made == Made::Everywhere) {
        EXPECT_EQ(Matrix::instance->ipp.lastJobMediaSource(), QStringLiteral("by-pass-tray"))
            << "the printer itself takes the paper from the tray";
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, TrayQueue, ::testing::ValuesIn(queuesWithTrays()),
                         [](const auto& info) { return info.param.name.toStdString(); });

// A printer found on the network gets a temporary queue that the server deletes a minute after
// its last use, and a slip type registered to it with it: the program lists only permanent
// queues (and the default, whatever it is).
TEST(TemporaryQueue, IsNotListed) {
    Matrix& m = *Matrix::instance;
    if (m.skipped.count(QStringLiteral("everywhere")))
        GTEST_SKIP() << m.skipped[QStringLiteral("everywhere")].toStdString();
    const QString name = QStringLiteral("found_on_the_network");
    ASSERT_TRUE(m.server.createTemporaryQueue(name, m.ipp.uri())) << m.server.error().toStdString();
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const cups_dest_t* found = cupsGetDest(name.toUtf8().constData(), nullptr, n, dests);
    ASSERT_NE(found, nullptr) << "the server lists it";
    EXPECT_STREQ(cupsGetOption("printer-is-temporary", found->num_options, found->options), "true");
    cupsFreeDests(n, dests);

    TMvPrinter printer(std::make_unique<mvprn::PdfDestinationPlatform>(mvprn::makeCupsPlatform()));
    const QStringList names = printer.GetPrinterNames();
    EXPECT_FALSE(names.contains(name)) << names.join(u' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("everywhere"))) << names.join(u' ').toStdString();
}

// Defaults the user set with lpoptions (the test's own ~/.cups/lpoptions, or the system-wide
// file in the private server's settings folder): the window shows the
// paper and tray, the page is built on the paper, and the job asks the driver for them as lp
// would; what the program sets itself (no scaling, a tray chosen in it) wins.
struct UserDefault {
    QString queue;
    QString lpoptions; // the options of the queue's line, as lpoptions -p QUEUE -o writes them
    bool systemWide;   // in the client's system-wide file, else in the user's
    QString paperName; // the default paper the window then shows
    double paperWidth, paperHeight;
    QString defaultTray;
    bool chooseTray;  // the queue's tray (Queue::tray) chosen in the setup dialog
    QStringList sent; // what the driver receives
    QString notSent;
};

void PrintTo(const UserDefault& u, std::ostream* os) {
    *os << u.queue.toStdString() << ' ' << u.lpoptions.toStdString();
}

class UserDefaultQueue : public ::testing::TestWithParam<UserDefault> {};

TEST_P(UserDefaultQueue, IsShownBuiltOnAndSentWithTheJob) {
    const UserDefault& u = GetParam();
    const auto it = std::find_if(queues().begin(), queues().end(),
                                 [&u](const Queue& q) { return q.name == u.queue; });
    ASSERT_NE(it, queues().end());
    if (!usable(*it))
        GTEST_SKIP() << Matrix::instance->skipped[it->name].toStdString();
    Queue q = *it;
    q.paperName = u.paperName;
    q.paperWidth = u.paperWidth;
    q.paperHeight = u.paperHeight;
    q.defaultTray = u.defaultTray;

    const QString file = (u.systemWide ? qEnvironmentVariable("CUPS_SERVERROOT")
                                       : QDir::homePath() + QStringLiteral("/.cups")) +
                         QStringLiteral("/lpoptions");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(mivo::test::writeFile(
        file, QStringLiteral("Dest %1 %2\n").arg(q.name, u.lpoptions).toUtf8()));
    SharedMvPrinter().SystemSettingsChanged();
    Submitted job;
    printWithF11(q, u.chooseTray, job);
    QFile::remove(file);
    SharedMvPrinter().SystemSettingsChanged();
    if (HasFatalFailure())
        return;

    EXPECT_NEAR(job.page.pageWidth, q.paperWidth, 0.5) << "the page is built on the paper";
    EXPECT_NEAR(job.page.pageHeight, q.paperHeight, 0.5) << "the page is built on the paper";
    const QString options = u' ' + job.options + u' ';
    for (const QString& o : u.sent + QStringList{QStringLiteral("print-scaling=none")})
        EXPECT_TRUE(options.contains(u' ' + o + u' '))
            << o.toStdString() << " in " << job.options.toStdString();
    if (!u.notSent.isEmpty()) {
        EXPECT_FALSE(options.contains(u.notSent)) << job.options.toStdString();
    }
    if (q.made == Made::Everywhere) {
        EXPECT_EQ(Matrix::instance->ipp.lastJobMediaSource(), QStringLiteral("by-pass-tray"))
            << "the printer itself takes the paper from the user's tray";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Debian, UserDefaultQueue, ::testing::Values(
    UserDefault{QStringLiteral("epson_lq500"), QStringLiteral("media=A5 print-scaling=fit"), false,
                QStringLiteral("A5 (148 x 210 mm)"), 420, 595, {}, false,
                {QStringLiteral("media=A5")}, QStringLiteral("print-scaling=fit")},
    UserDefault{QStringLiteral("epson_lq500"), QStringLiteral("PageSize=Custom.210x120mm"), false,
                QStringLiteral("210 x 120 mm"), 210 * 72 / 25.4, 120 * 72 / 25.4, {}, false,
                {QStringLiteral("PageSize=Custom.210x120mm")}, {}},
    // The queue's own custom form, the user's A4 sheet.
    UserDefault{QStringLiteral("epson_lq500_form"), QStringLiteral("media=iso_a4_210x297mm"), false,
                QStringLiteral("A4 (210 x 297 mm)"), 595, 842, {}, false,
                {QStringLiteral("media=iso_a4_210x297mm")}, {}},
    UserDefault{QStringLiteral("laserjet4"), QStringLiteral("InputSlot=Upper"), true,
                QStringLiteral("A4 (210 x 297 mm)"), 595, 842, QStringLiteral("Upper Tray"), false,
                {QStringLiteral("InputSlot=Upper")}, {}},
    UserDefault{QStringLiteral("laserjet4"), QStringLiteral("InputSlot=Upper"), false,
                QStringLiteral("A4 (210 x 297 mm)"), 595, 842, QStringLiteral("Upper Tray"), true,
                {QStringLiteral("InputSlot=Lower")}, QStringLiteral("InputSlot=Upper")},
    // The tray as the driver reads it: beside a media, a media-source would not reach the printer.
    UserDefault{QStringLiteral("everywhere"),
                QStringLiteral("media-source=by-pass-tray media=na_legal_8.5x14in"), true,
                QStringLiteral("リーガル (215.9 x 355.6 mm)"), 612, 1008, QStringLiteral("ByPassTray"),
                false, {QStringLiteral("media=na_legal_8.5x14in"), QStringLiteral("InputSlot=ByPassTray")},
                {}}),
    [](const auto& info) { return std::to_string(info.index); });
// clang-format on

} // namespace

int main(int argc, char** argv) {
    // Tray names as the drivers give them, without a translation.
    qputenv("LANG", "C.UTF-8");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Matrix);
    return RUN_ALL_TESTS();
}
