// mivo_slip_pdf [--outlines] INPUT.json OUTPUT.pdf
// mivo_slip_pdf --calibration TYPE OUTPUT.pdf [DPIX [DPIY]]
// Renders one slip through the print renderer into a one-page A4 PDF, without a window or a
// printer; --outlines draws the form's box outlines under the texts. The input keys are described
// in slip/slip_pdf.h and in README.md. --calibration renders the calibration sheet of the slip
// type at index TYPE (0 to 5) instead, at 600 dpi unless told.
#include "platform/atomic_file.h"
#include "printer/pdf_page.h"
#include "slip/calibration_sheet.h"
#include "slip/print_command.h"
#include "slip/slip_pdf.h"
#include "widgets/fonts.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace {

int usage() {
    std::fprintf(stderr, "usage: mivo_slip_pdf [--outlines] INPUT.json OUTPUT.pdf\n"
                         "       mivo_slip_pdf --calibration TYPE OUTPUT.pdf [DPIX [DPIY]]\n");
    return 2;
}

QByteArray calibrationPdf(int argc, char** argv) {
    const int type = std::stoi(argv[2]);
    if (type < 0 || type >= slip::kSlipTypeCount)
        throw std::runtime_error("TYPE must be 0 to 5");
    mvprn::PageGeometry a4;
    a4.dpi.x = argc > 4 ? std::stoi(argv[4]) : 600;
    a4.dpi.y = argc > 5 ? std::stoi(argv[5]) : a4.dpi.x;
    mvprn::PdfPage page(a4, slip::jobTitle());
    slip::drawCalibrationSheet(*page.painter(), std::size_t(type), a4.dpi);
    return page.finish();
}

} // namespace

int main(int argc, char** argv) {
    const bool calibration = argc >= 4 && argc <= 6 && std::string_view(argv[1]) == "--calibration";
    const bool outlines = argc == 4 && std::string_view(argv[1]) == "--outlines";
    if (argc != 3 && !outlines && !calibration)
        return usage();
    const char* input = argv[argc - 2];
    const char* output = calibration ? argv[3] : argv[argc - 1];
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
            if (!mivo::readWholeFile(input, json))
                throw std::runtime_error(std::string(input) + ": no such file");
            const slip::PdfSlip job = slip::slipFromJson(QByteArray::fromStdString(json));
            pdf = slip::renderSlipPdf(slip::TMv_d97_Dot{}, job.entry, job.dpi, outlines);
        }
        mivo::writeFileAtomically(output, std::string_view(pdf.constData(), pdf.size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mivo_slip_pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
