// mivo_slip_pdf [--outlines] INPUT.json OUTPUT.pdf
// mivo_slip_pdf --calibration TYPE OUTPUT.pdf [DPIX [DPIY]]
// Renders one slip through the print renderer into a one-page A4 PDF, without a window or a
// printer; --outlines draws the form's box outlines under the texts. The input keys are described
// in slip/slip_pdf.h and in docs/tools.md. --calibration renders the calibration sheet of the slip
// type at index TYPE (0 to 5) instead, at 600 dpi unless told. OUTPUT.pdf "-" writes the PDF to
// standard output.
#include "platform/atomic_file.h"
#include "platform/intparse.h"
#include "printer/pdf_page.h"
#include "slip/calibration_sheet.h"
#include "slip/print_command.h"
#include "slip/slip_pdf.h"
#include "widgets/fonts.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace {

// A slip is a few hundred bytes of JSON; anything near this is no slip.
constexpr std::size_t kMaxInputBytes = std::size_t{1} << 20;

int usage() {
    std::fprintf(stderr, "usage: mivo_slip_pdf [--outlines] INPUT.json OUTPUT.pdf|-\n"
                         "       mivo_slip_pdf --calibration TYPE OUTPUT.pdf|- [DPIX [DPIY]]\n");
    return 2;
}

// An argument that must be a whole number from low to high; the message names it.
int argument(const char* text, const char* name, int low, int high) {
    const std::optional<std::int32_t> n = mivo::parseInt32(text);
    if (!n || *n < low || *n > high)
        throw std::runtime_error(std::string(name) + ": must be a whole number from " +
                                 std::to_string(low) + " to " + std::to_string(high));
    return *n;
}

QByteArray calibrationPdf(int argc, char** argv) {
    const int type = argument(argv[2], "TYPE", 0, slip::kSlipTypeCount - 1);
    mvprn::PageGeometry a4;
    a4.dpi.x = argc > 4 ? argument(argv[4], "DPIX", slip::kMinDpi, slip::kMaxDpi) : 600;
    a4.dpi.y = argc > 5 ? argument(argv[5], "DPIY", slip::kMinDpi, slip::kMaxDpi) : a4.dpi.x;
    mvprn::PdfPage page(a4, slip::jobTitle());
    slip::drawCalibrationSheet(*page.painter(), std::size_t(type), a4.dpi);
    return page.finish();
}

} // namespace

int main(int argc, char** argv) {
    mivo::failWritesPastFileSizeLimit();
    const bool calibration = argc >= 4 && argc <= 6 && std::string_view(argv[1]) == "--calibration";
    const bool outlines = argc == 4 && std::string_view(argv[1]) == "--outlines";
    if (argc != 3 && !outlines && !calibration)
        return usage();
    const char* input = argv[argc - 2];
    const std::string_view output = calibration ? argv[3] : argv[argc - 1];
    // Never needs a screen; fonts and PDF output work on the offscreen platform everywhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    mivo::registerFontSubstitutions();
    try {
        QByteArray pdf;
        if (calibration) {
            pdf = calibrationPdf(argc, argv);
        } else {
            std::string json;
            if (!mivo::readWholeFile(input, json, kMaxInputBytes))
                throw std::runtime_error(std::string(input) + ": no such file");
            const slip::PdfSlip job = slip::slipFromJson(QByteArray::fromStdString(json));
            pdf = slip::renderSlipPdf(slip::TMv_d97_Dot{}, job.entry, job.dpi, outlines);
        }
        const std::string_view bytes(pdf.constData(), static_cast<std::size_t>(pdf.size()));
        // An output that is a symbolic link stays one; the file it points at is replaced.
        if (output == "-")
            mivo::writeStandardOutput(bytes);
        else
            mivo::writeFileAtomically(std::string(output), bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mivo_slip_pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
