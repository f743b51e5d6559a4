/*
 * Renders a slip entry into an image and shows it in a zoomable, scrollable preview window. The
 * helpers turn page geometry into vertical dots, the unit the slip renderer paints in.
 * renderPreviewPage builds one image at a given scale, with the unprintable margin shaded and the
 * form outlines drawn when asked. TForm_Preview pulls the entry and geometry from its Source only
 * in refresh, so a zoom change or a resize redraws the last data fetched. In fit mode it also
 * scrolls so that the form's area sits in the middle of the view.
 */
#include "app/slip_preview.h"

#include "printer/pdf_page.h"
#include "slip/outline_painter.h"
#include "slip/print_command.h"
#include "widgets/message_box.h"

#include <QHBoxLayout>
#include <QKeyEvent>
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

// Margins arrive in millimetres; multiplying by dpi / 25.4 turns them into dots.
constexpr double kMmPerInch = 25.4;

// The page in vertical dots, the unit the print job's painter works in on both axes.
QSizeF pageDots(const mvprn::PageGeometry& g) {
    // Points are 1/72 inch, so a 72 pt edge at 600 dpi becomes 600 dots.
    return mvprn::exactPagePoints(g) * (g.dpi.y / 72.0);
}

// The printable area's origin on the page, in vertical dots.
QPointF printableOrigin(const mvprn::PageGeometry& g) {
    // Turns the oriented margins into dots, e.g. a 10 mm margin at 600 dpi gives 236.2 dots.
    const QMarginsF m = mvprn::orientedMarginsMm(g) * (g.dpi.y / kMmPerInch);
    return {m.left(), m.top()};
}

} // namespace

// Places a window of `size` beside mainFrame. It prefers the right side with an 8 px gap, then the
// left, and otherwise overlaps the frame, flush with the screen edge on the side that has more
// room. QRect::right() is left + width − 1, hence the +1 terms. Example: screen 0..1919, frame
// right edge 1000, width 760: roomRight = 1919 − 1000 − 8 = 911 ≥ 760, so x = 1009.
QPoint besideWindow(const QRect& mainFrame, const QSize& size, const QRect& screen) {
    // With no screen bounds to respect, the window goes just past the frame's top-right corner.
    if (screen.isEmpty())
        return mainFrame.topRight() + QPoint(1, 0);
    constexpr int kGap = 8;
    const int roomRight = screen.right() - mainFrame.right() - kGap;
    const int roomLeft = mainFrame.left() - screen.left() - kGap;
    int x;
    if (roomRight >= size.width())
        x = mainFrame.right() + 1 + kGap;
    else if (roomLeft >= size.width())
        x = mainFrame.left() - kGap - size.width();
    else if (roomRight >= roomLeft) // overlapping: as little of the window as the screen allows
        x = screen.right() + 1 - size.width();
    else
        x = screen.left();
    // The top is kept on screen. The std::max keeps clamp's upper bound at or above its lower
    // bound when the window is taller than the screen, and that pins it to the top.
    const int y = std::clamp(mainFrame.top(), screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - size.height()));
    // A window wider than the screen would get x below screen.left() in the overlap branch; this
    // pins its left edge.
    return {std::max(x, screen.left()), y};
}

// The image is the page size in dots times scale, rounded, and at least 1 px on each side. The
// painter is then scaled, so the renderer draws in dots. Example: a 4961-dot-wide page at scale
// 0.1 gives a 496 px image.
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
        // A QPainterPath fills with the odd-even rule by default, so only the ring between the
        // page and the printable rectangle is shaded.
        painter.fillPath(border, QColor(235, 235, 235));
    }
    // After this the origin is the printable area's top-left. The outlines and the slip share it,
    // while the shading above was drawn in page coordinates.
    painter.translate(m.left(), m.top());
    if (schematic)
        slip::drawFormOutlines(painter, entry, geometry.dpi);
    slip::renderSlipPage(renderer, entry, painter, geometry.dpi);
    return image;
}

// Qt::Window makes the preview a top-level window even though it has a parent.
TForm_Preview::TForm_Preview(Source source, QWidget* parent)
    : QWidget(parent, Qt::Window), m_source(std::move(source)) {
    setObjectName(QStringLiteral("Form_Preview"));
    setWindowTitle(QStringLiteral("プレビュー"));
    resize(760, 640);

    auto* bar = new QHBoxLayout;
    // Buttons appear in the order they are made. The stretch pushes 印刷 and 閉じる to the right.
    // autoDefault is off so Enter does not press one.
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
    // The label is kept at least as large as the viewport, and with centred alignment a smaller
    // pixmap sits in its middle; redraw relies on this for imageOrigin.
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

// Fit: the ratio that fits fitArea into the viewport less 8 px, floored at 0.01. Example: area
// 2000×3000 dots, room 500×600 gives min(0.25, 0.2) = 0.2. Otherwise screen dpi over printer dpi,
// e.g. 96/600 = 0.16, doubled for 200 %. The printer dpi is floored at 1 so the division never
// divides by zero.
double TForm_Preview::scale() const {
    const double dpi = std::max(1, m_geometry.dpi.y);
    if (m_zoom == Zoom::Fit) {
        const QSizeF area = fitArea().size();
        const QSize room = m_scroll->viewport()->size() - QSize(8, 8);
        return std::max(0.01, std::min(room.width() / area.width(), room.height() / area.height()));
    }
    // A page inch is a screen inch at 100 %.
    const double screenDpi = screen() ? screen()->physicalDotsPerInchY() : 96.0;
    return (m_zoom == Zoom::Double ? 2.0 : 1.0) * screenDpi / dpi;
}

// With form outlines, their bounds move from printable-area to page coordinates, grow by 4 mm
// (94.5 dots at 600 dpi) and are clipped to the page. With no outlines, the whole page is the
// area.
QRectF TForm_Preview::fitArea() const {
    const QRectF page(QPointF(0, 0), pageDots(m_geometry));
    const QRectF form = slip::formOutlineBounds(m_entry, m_geometry.dpi);
    if (form.isEmpty())
        return page;
    const double paper = 4.0 * m_geometry.dpi.y / kMmPerInch; // 4 mm around the boxes
    return form.translated(printableOrigin(m_geometry))
        .adjusted(-paper, -paper, paper, paper)
        .intersected(page);
}

void TForm_Preview::redraw() {
    const double s = scale();
    m_image = renderPreviewPage(slip::Mv_d97_Dot(), m_entry, m_geometry, s, true);
    m_page->setPixmap(QPixmap::fromImage(m_image));
    if (m_zoom != Zoom::Fit)
        return;
    // The page is larger than the room: bring the form's area into view.
    m_page->resize(m_page->sizeHint().expandedTo(m_scroll->viewport()->size()));
    const QRectF area = fitArea();
    const QSize room = m_scroll->viewport()->size();
    // The offset of the centred pixmap inside the label; zero on an axis where the image is
    // larger. Example: label 800 wide, image 600 gives 100.
    const QPointF imageOrigin((m_page->width() - m_image.width()) / 2.0,
                              (m_page->height() - m_image.height()) / 2.0);
    const QPointF centre = imageOrigin + area.center() * s;
    // The scroll value is the area's centre less half the viewport; QScrollBar clamps values
    // outside its range.
    m_scroll->horizontalScrollBar()->setValue(int(std::lround(centre.x() - room.width() / 2.0)));
    m_scroll->verticalScrollBar()->setValue(int(std::lround(centre.y() - room.height() / 2.0)));
}

// Any hide, not only a close, emits closed.
void TForm_Preview::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    emit closed();
}

void TForm_Preview::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TForm_Preview::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Only fit mode depends on the viewport size. The visibility check avoids rendering before the
    // window is shown.
    if (m_zoom == Zoom::Fit && isVisible())
        redraw();
}

} // namespace mivo
