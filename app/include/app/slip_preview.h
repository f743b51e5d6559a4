#pragma once
// The "プレビュー" window: the page the next F11 would print, drawn by the print renderer on the
// registered printer's page, over the outlines of the form's boxes.
#include "printer/printer_platform.h"
#include "slip/renderer.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace mivo {

// The page as the printer's job draws it, scale image pixels per vertical dot of the page. The
// schematic adds what paper does not show: the unprintable borders shaded and the form's box
// outlines in grey under the texts.
QImage renderPreviewPage(const slip::TMv_d97_Dot& renderer, const slip::SlipEntry& entry,
                         const mvprn::PageGeometry& geometry, double scale, bool schematic);

// Where a window of that size goes beside the main window's frame within the screen: to its
// right, else to its left, else on the side with the more room, level with its top.
QPoint besideWindow(const QRect& mainFrame, const QSize& size, const QRect& screen);

class TForm_Preview : public QWidget {
    Q_OBJECT
public:
    // Where the preview takes its page from, each time it draws, and what "印刷" does.
    struct Source {
        std::function<slip::SlipEntry()> entry;
        std::function<mvprn::PageGeometry()> geometry;
        std::function<void()> print;
    };
    enum class Zoom { Fit, Actual, Double };

    explicit TForm_Preview(Source source, QWidget* parent = nullptr);

    // Reads the slip and the page anew and draws them (offsets changed, printer changed).
    void refresh();
    void setZoom(Zoom zoom);
    Zoom zoom() const { return m_zoom; }
    // Image pixels per vertical dot of the page at the zoom in force.
    double scale() const;
    // What "全体" shows, in the page's vertical dots: the form's boxes with a little paper
    // around them, or the whole page when the slip type has no boxes.
    QRectF fitArea() const;
    const QImage& image() const { return m_image; }

    QPushButton* BitBtn_Fit;
    QPushButton* BitBtn_100;
    QPushButton* BitBtn_200;
    QPushButton* BitBtn_Print;
    QPushButton* BitBtn_Close;

signals:
    void closed();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void redraw();

    Source m_source;
    slip::SlipEntry m_entry;
    mvprn::PageGeometry m_geometry;
    Zoom m_zoom = Zoom::Fit;
    QImage m_image;
    QScrollArea* m_scroll;
    QLabel* m_page;
};

} // namespace mivo
