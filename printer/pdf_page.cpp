#include "printer/pdf_page.h"

#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace mvprn {

PdfPage::PdfPage(const QPageLayout& layout, int dpi, const QString& title) : m_buffer(&m_bytes) {
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    m_writer->setResolution(dpi);
    m_writer->setPageLayout(layout);
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("mivo_DuzIdor"));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get()))
        throw std::runtime_error("cannot start painting the page");
}

PdfPage::~PdfPage() {
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

QByteArray PdfPage::finish() {
    if (m_painter->isActive())
        m_painter->end();
    m_buffer.close();
    return m_bytes;
}

} // namespace mvprn
