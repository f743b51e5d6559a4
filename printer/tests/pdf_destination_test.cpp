/*
 * Tests PdfDestinationPlatform wrapped around a FakePrinterPlatform, with TMvPrinter built over
 * the wrapper as over any platform. The save-to-PDF destination is listed after the system
 * printers and stays when the server is down. EndDoc on it asks a static file chooser, which the
 * tests replace and ChooserReset clears, where to write. The tests check the saved file, the
 * suggested name, the error on an unwritable path, and the page size of each paper.
 */
#include "printer/fake_platform.h"
#include "printer/mv_printers.h"
#include "printer/pdf_destination.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mvprn;

namespace {

// fake points into the platform inside PdfDestinationPlatform, which printer owns.
struct Fixture {
    FakePrinterPlatform* fake;
    std::unique_ptr<TMvPrinter> printer;
};

Fixture make(std::vector<FakePrinter> printers) {
    auto fake = std::make_unique<FakePrinterPlatform>();
    fake->list = std::move(printers);
    FakePrinterPlatform* raw = fake.get();
    return {raw, std::make_unique<TMvPrinter>(
                     std::make_unique<PdfDestinationPlatform>(std::move(fake)))};
}

// Clears the static chooser at scope end, so a lambda capturing a test's locals is never called
// after that test.
struct ChooserReset {
    ~ChooserReset() { PdfDestinationPlatform::setFileChooser(nullptr); }
};

// With the PDF destination current, EndDoc here is where the file chooser is asked.
void printPage(TMvPrinter& printer) {
    printer.BeginDoc(QStringLiteral("mivo_DUZIDOR  "));
    printer.GetCanvas()->drawText(600, 600, QStringLiteral("PDF"));
    printer.EndDoc();
}

} // namespace

TEST(PdfDestination, FollowsTheSystemPrinters) {
    auto f = make({FakePrinter::standard(QStringLiteral("P1"))});
    EXPECT_EQ(f.printer->GetPrinterNames(),
              (QStringList{QStringLiteral("P1"), QStringLiteral("PDFファイルに保存")}));
    // Index 1 is the PDF destination: A4 first among its papers, bin index 0, vertical resolution
    // kDpi.
    f.printer->SetIndex(1);
    EXPECT_EQ(f.printer->GetPaperSizeNames().first(), QStringLiteral("A4"));
    EXPECT_EQ(f.printer->GetBinIndex(), 0);
    int x = 0, y = 0;
    f.printer->GetResolution(x, y);
    EXPECT_EQ(y, PdfDestinationPlatform::kDpi);
}

TEST(PdfDestination, AloneWhenThePrintServerIsDownAtStart) {
    auto fake = std::make_unique<FakePrinterPlatform>();
    fake->list = {FakePrinter::standard(QStringLiteral("P1"))};
    fake->serverDown = true;
    TMvPrinter printer(std::make_unique<PdfDestinationPlatform>(std::move(fake)));
    // The wrapped platform answers nothing, yet the PDF destination is listed, -1 selects it, and
    // the connection problem is kept.
    EXPECT_EQ(printer.GetPrinterNames(), QStringList{QStringLiteral("PDFファイルに保存")});
    printer.SetIndex(-1);
    EXPECT_EQ(printer.GetIndex(), 0);
    EXPECT_TRUE(printer.TakeSystemProblem().contains(QStringLiteral("接続できません")));
}

TEST(PdfDestination, SavesThePageWhereTheUserSays) {
    ChooserReset reset;
    QTemporaryDir dir;
    // With no system printers, index 0 is the PDF destination.
    auto f = make({});
    f.printer->SetIndex(0);

    QString suggested;
    const QString target = dir.filePath(QStringLiteral("slip.pdf"));
    // The chooser gets a suggested path and returns where to write; the suggestion is in the
    // current directory, named from the job title, ending in .pdf.
    PdfDestinationPlatform::setFileChooser([&](const QString& s) {
        suggested = s;
        return target;
    });
    printPage(*f.printer);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    EXPECT_EQ(QFileInfo(suggested).absolutePath(), QDir::current().absolutePath());
    EXPECT_TRUE(QFileInfo(suggested).fileName().startsWith(QStringLiteral("mivo_DUZIDOR_")));
    EXPECT_TRUE(suggested.endsWith(QStringLiteral(".pdf")));
}

TEST(PdfDestination, CancelWritesNothingAndAnUnwritableFileIsReported) {
    ChooserReset reset;
    QTemporaryDir dir;
    auto f = make({});
    f.printer->SetIndex(0);

    // An empty path is a cancel: EndDoc returns without throwing and writes nothing.
    PdfDestinationPlatform::setFileChooser([](const QString&) { return QString(); });
    printPage(*f.printer);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // The folder missing does not exist, so writing fails; the error names the path and no file or
    // temporary is left behind.
    const QString bad = dir.filePath(QStringLiteral("missing/slip.pdf"));
    PdfDestinationPlatform::setFileChooser([&](const QString&) { return bad; });
    try {
        printPage(*f.printer);
        FAIL() << "an unwritable file must be reported";
    } catch (const PrinterSystemError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(bad));
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "no file, no temporary left";
    EXPECT_EQ(f.printer->GetCanvas(), nullptr);
}

TEST(PdfDestination, EachPaperIsItsExactSize) {
    auto f = make({});
    f.printer->SetIndex(0);
    const QStringList names = f.printer->GetPaperSizeNames();
    const std::pair<QString, QSizeF> sizes[] = {
        {QStringLiteral("A4"), {210, 297}},
        {QStringLiteral("B5 (JIS)"), {182, 257}}, // not ISO B5, 176 x 250
        {QStringLiteral("はがき"), {100, 148}},
    };
    for (const auto& [name, mm] : sizes) {
        SCOPED_TRACE(name.toStdString());
        const qsizetype at = names.indexOf(name);
        ASSERT_GE(at, 0);
        DeviceMode mode = f.printer->CurrentDeviceMode();
        // Codes come from the wrapped platform in GetPaperSizeNames order, so a name's position
        // picks the code given to pageGeometry.
        const auto papers = f.printer->Platform().papers(PdfDestinationPlatform::destinationName());
        mode.paperSize = static_cast<std::int16_t>(papers[static_cast<std::size_t>(at)].code);
        const PageGeometry g =
            f.printer->Platform().pageGeometry(PdfDestinationPlatform::destinationName(), mode);
        EXPECT_NEAR(g.paperMm.width(), mm.width(), 0.01);
        EXPECT_NEAR(g.paperMm.height(), mm.height(), 0.01);
    }
}
