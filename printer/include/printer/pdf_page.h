#pragma once
// One page painted into a PDF held in memory, so that nothing leaves the program before the
// page is complete.
#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPainter;
class QPdfWriter;

namespace mvprn {

class PdfPage {
public:
    // dpi is the unit of the painter: one painter unit is one printer dot. The painter's origin
    // is the top-left corner of the layout's printable area.
    PdfPage(const QPageLayout& layout, int dpi, const QString& title);
    ~PdfPage();
    PdfPage(const PdfPage&) = delete;
    PdfPage& operator=(const PdfPage&) = delete;

    QPainter* painter() { return m_painter.get(); }
    // Ends the page and gives the PDF.
    QByteArray finish();

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
};

} // namespace mvprn
