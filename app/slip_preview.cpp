#include "app/slip_preview.h"

#include "printer/pdf_page.h"
#include "slip/outline_painter.h"
#include "slip/print_command.h"
#include "widgets/message_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mivo {

namespace {

constexpr double kMmPerInch = 25.4;

// The page in vertical dots, the unit the print job's painter works in on both axes.
QSizeF pageDots(const mvprn::PageGeometry& g) {
    return mvprn::exactPagePoints(g) * (g.dpi.y / 72.0);
}

} // namespace

QImage renderPreviewPage(const slip::TMv_d97_Dot& renderer, const slip::SlipEntry& entry,
                         const mvprn::PageGeometry& geometry, double scale, bool schematic) {
    const QSizeF dots = pageDots(geometry) * scale;
    QImage image(std::max(1, int(std::lround(dots.width()))),
                 std::max(1, int(std::lround(dots.height()))), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    const double dotsPerMm = geometry.dpi.y / kMmPerInch;
    const QMarginsF m = mvprn::orientedMarginsMm(geometry) * dotsPerMm;
    if (schematic) {
        // Where the printer cannot print, a light shade, so a text running into it shows.
        const QRectF page(QPointF(0, 0), pageDots(geometry));
        const QRectF printable = page.marginsRemoved(m);
        QPainterPath border;
        border.addRect(page);
        border.addRect(printable);
        painter.fillPath(border, QColor(235, 235, 235));
    }
    painter.translate(m.left(), m.top());
    if (schematic)
        slip::drawFormOutlines(painter, entry, geometry.dpi);
    slip::renderSlipPage(renderer, entry, painter, geometry.dpi);
    return image;
}

TForm_Preview::TForm_Preview(Source source, QWidget* parent)
    : QWidget(parent, Qt::Window), m_source(std::move(source)) {
    setObjectName(QStringLiteral("Form_Preview"));
    setWindowTitle(QStringLiteral("プレビュー"));
    resize(760, 640);

    auto* bar = new QHBoxLayout;
    const auto button = [&](const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    BitBtn_Fit = button(QStringLiteral("全体"));
    BitBtn_100 = button(QStringLiteral("100%"));
    BitBtn_200 = button(QStringLiteral("200%"));
    bar->addStretch();
    BitBtn_Print = button(QStringLiteral("印刷"));
    BitBtn_Close = button(QStringLiteral("閉じる"));

    m_page = new QLabel;
    m_page->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(BitBtn_Fit, &QPushButton::clicked, this, [this] { setZoom(Zoom::Fit); });
    connect(BitBtn_100, &QPushButton::clicked, this, [this] { setZoom(Zoom::Actual); });
    connect(BitBtn_200, &QPushButton::clicked, this, [this] { setZoom(Zoom::Double); });
    connect(BitBtn_Print, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { m_source.print(); }); });
    connect(BitBtn_Close, &QPushButton::clicked, this, &QWidget::close);
}

void TForm_Preview::refresh() {
    m_entry = m_source.entry();
    m_geometry = m_source.geometry();
    redraw();
}

void TForm_Preview::setZoom(Zoom zoom) {
    m_zoom = zoom;
    redraw();
}

double TForm_Preview::scale() const {
    const double dpi = std::max(1, m_geometry.dpi.y);
    if (m_zoom == Zoom::Fit) {
        const QSizeF page = pageDots(m_geometry);
        const QSize room = m_scroll->viewport()->size() - QSize(8, 8);
        return std::max(0.01, std::min(room.width() / page.width(), room.height() / page.height()));
    }
    // A page inch is a screen inch at 100 %.
    const double screenDpi = screen() ? screen()->physicalDotsPerInchY() : 96.0;
    return (m_zoom == Zoom::Double ? 2.0 : 1.0) * screenDpi / dpi;
}

void TForm_Preview::redraw() {
    m_image = renderPreviewPage(slip::Mv_d97_Dot(), m_entry, m_geometry, scale(), true);
    m_page->setPixmap(QPixmap::fromImage(m_image));
}

void TForm_Preview::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (m_zoom == Zoom::Fit && isVisible())
        redraw();
}

} // namespace mivo
