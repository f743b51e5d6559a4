#include "printer/pdf_page.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <stdexcept>

namespace mvprn {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;

bool landscape(const PageGeometry& g) {
    return g.orientation == Orientation::Landscape;
}

// The PDF writer states page sizes in whole points. Each "/MediaBox [0 0 w h]" is rewritten
// with the exact size in the same number of bytes, so no object offset moves.
void writeExactMediaBoxes(QByteArray& pdf, QSizeF points) {
    static const QByteArray key = "/MediaBox [0 0 ";
    const QByteArray exact = QByteArray::number(points.width(), 'f', 4) + ' ' +
                             QByteArray::number(points.height(), 'f', 4);
    for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1)) {
        const qsizetype from = at + key.size();
        const qsizetype end = pdf.indexOf(']', from);
        if (end < 0 || end - from < exact.size())
            continue; // not the writer's usual form: leave it
        QByteArray replacement = exact;
        replacement.append(QByteArray(end - from - exact.size(), ' '));
        pdf.replace(from, end - from, replacement);
    }
}

} // namespace

QSizeF exactPagePoints(const PageGeometry& g) {
    const QSizeF portrait = g.paperMm * (kPointsPerInch / kMmPerInch);
    return landscape(g) ? portrait.transposed() : portrait;
}

QMarginsF orientedMarginsMm(const PageGeometry& g) {
    const QMarginsF& m = g.marginsMm;
    if (!landscape(g))
        return m;
    // Turned a quarter to the left: the portrait top becomes the left edge.
    return QMarginsF(m.top(), m.right(), m.bottom(), m.left());
}

PdfPage::PdfPage(const PageGeometry& geometry, const QString& title)
    : m_geometry(geometry), m_buffer(&m_bytes) {
    if (geometry.dpi.x <= 0 || geometry.dpi.y <= 0 || geometry.paperMm.isEmpty())
        throw std::invalid_argument("PdfPage: no resolution or no paper");
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    m_writer->setResolution(geometry.dpi.y);
    // The whole sheet; the printable area's origin is placed by the painter, not rounded to
    // whole points as page-layout margins would be.
    m_writer->setPageLayout(QPageLayout(
        QPageSize(geometry.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        landscape(geometry) ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("mivo_DuzIdor"));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get()))
        throw std::runtime_error("cannot start painting the page");
    placeOrigin();
}

PdfPage::~PdfPage() {
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void PdfPage::placeOrigin() {
    const double unitsPerMm = m_geometry.dpi.y / kMmPerInch;
    const QMarginsF m = orientedMarginsMm(m_geometry);
    // The writer measures from a top edge at the rounded height; the exact MediaBox puts the
    // real top edge that far off.
    const double roundedHeight = m_writer->pageLayout().fullRectPoints().height();
    const double topShift =
        (roundedHeight - exactPagePoints(m_geometry).height()) * m_geometry.dpi.y / kPointsPerInch;
    m_painter->resetTransform();
    m_painter->translate(m.left() * unitsPerMm, m.top() * unitsPerMm + topShift);
}

void PdfPage::newPage() {
    m_writer->newPage();
    placeOrigin();
}

QByteArray PdfPage::finish() {
    if (m_painter->isActive())
        m_painter->end();
    m_buffer.close();
    writeExactMediaBoxes(m_bytes, exactPagePoints(m_geometry));
    return m_bytes;
}

namespace {

class PdfPageJob : public PageJob {
public:
    PdfPageJob(PrinterPlatform& platform, QString printer, const DeviceMode& mode,
               const QString& title)
        : m_platform(platform), m_printer(std::move(printer)), m_mode(mode), m_title(title),
          m_page(platform.pageGeometry(m_printer, mode), title) {}
    QPainter* painter() override { return m_page.painter(); }
    void newPage() override { m_page.newPage(); }
    void abort() override {}
    void finish() override { m_platform.submitPdf(m_printer, m_mode, m_title, m_page.finish()); }

private:
    PrinterPlatform& m_platform;
    QString m_printer;
    DeviceMode m_mode;
    QString m_title;
    PdfPage m_page;
};

} // namespace

std::unique_ptr<PageJob> PrinterPlatform::startJob(const QString& printer, const DeviceMode& mode,
                                                   const QString& title) {
    return std::make_unique<PdfPageJob>(*this, printer, mode, title);
}

} // namespace mvprn
