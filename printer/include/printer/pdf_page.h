#pragma once
// Pages painted into a PDF held in memory, so that nothing leaves the program before the
// document is complete; and startJob's page, which hands that PDF to its platform.
#include "printer/printer_platform.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <memory>

class QPainter;
class QPdfWriter;

namespace mvprn {

class PdfPage {
public:
    // One painter unit is one vertical dot of the geometry's resolution, the same length on
    // both axes (so glyphs keep their shape); a horizontal dot is dpi.y / dpi.x units. The
    // painter's origin is the top-left corner of the printable area, exact to a fraction of a
    // dot, and the page is the paper's exact size.
    PdfPage(const PageGeometry& geometry, const QString& title);
    ~PdfPage();
    PdfPage(const PdfPage&) = delete;
    PdfPage& operator=(const PdfPage&) = delete;

    QPainter* painter() { return m_painter.get(); }
    // Starts another page of the same geometry; the painter keeps its origin.
    void newPage();
    // Ends the document and gives the PDF.
    QByteArray finish();

private:
    void placeOrigin();

    PageGeometry m_geometry;
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
};

// The paper's size in points as the page's MediaBox must state it, in the page's orientation.
QSizeF exactPagePoints(const PageGeometry& geometry);
// The printable area's borders in the page's orientation (landscape turns the portrait paper
// a quarter to the left).
QMarginsF orientedMarginsMm(const PageGeometry& geometry);

} // namespace mvprn
