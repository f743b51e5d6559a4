// mivo_slip_pdf [--outlines] INPUT.json OUTPUT.pdf
// Renders one slip through the print renderer into a one-page A4 PDF, without a window or a
// printer; --outlines draws the form's box outlines under the texts. The input keys are described
// in slip/slip_pdf.h and in README.md.
#include "platform/atomic_file.h"
#include "slip/slip_pdf.h"
#include "widgets/fonts.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    const bool outlines = argc == 4 && std::string_view(argv[1]) == "--outlines";
    if (argc != 3 && !outlines) {
        std::fprintf(stderr, "usage: mivo_slip_pdf [--outlines] INPUT.json OUTPUT.pdf\n");
        return 2;
    }
    const char* input = argv[argc - 2];
    const char* output = argv[argc - 1];
    // Never needs a screen; fonts and PDF output work on the offscreen platform everywhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    mivo::registerFontSubstitutions();
    try {
        std::string json;
        if (!mivo::readWholeFile(input, json))
            throw std::runtime_error(std::string(input) + ": no such file");
        const slip::PdfSlip job = slip::slipFromJson(QByteArray::fromStdString(json));
        const QByteArray pdf =
            slip::renderSlipPdf(slip::TMv_d97_Dot{}, job.entry, job.dpi, outlines);
        mivo::writeFileAtomically(output, std::string_view(pdf.constData(), pdf.size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mivo_slip_pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
