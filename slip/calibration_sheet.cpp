/*
 * Draws and prints the calibration sheet for a slip type. The sheet shows the form outlines, a
 * millimetre-ruled cross at the origin of three of the form's texts, and two lines of instructions
 * under the form. Positions come from the slip layout through markOrigin, which turns layout units
 * into device dots with no offsets. The painter uses vertical dots on both axes, so every length
 * goes through mm with dpi.y, and horizontal positions are rescaled by dpi.y / dpi.x.
 * printCalibrationSheet runs drawCalibrationSheet as the single page of a printPagesJob.
 */
#include "slip/calibration_sheet.h"

#include "slip/outline_painter.h"
#include "slip/print_command.h"
#include "slip/renderer.h"
#include "slip/slip_types.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace slip {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int kRulerMm = 10; // each way from the cross

// Painter units are vertical dots on both axes.
double mm(double millimetres, mvprn::Resolution dpi) {
    // At 600 dots per inch vertically, 10 mm gives 10 × 600 / 25.4 ≈ 236.2 dots.
    return millimetres * dpi.y / kMmPerInch;
}

QFont sheetFont(double pixels) {
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    // Rounded to whole pixels and at least 1, so even a very low resolution gets a usable font.
    // For example, 2 mm at 600 dpi gives 47.2, which becomes 47.
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    return f;
}

// text with the top-left of its cell at `at`, as the renderer places its texts.
void textAt(QPainter& page, const QFont& font, QPointF at, const QString& text) {
    page.setFont(font);
    const QFontMetricsF fm(font, page.device());
    // drawText places the baseline, so adding the ascent puts the top of the text cell at `at`.
    page.drawText(at + QPointF(0, fm.ascent()), text);
}

// text centred on `at`.
void textCentredAt(QPainter& page, const QFont& font, QPointF at, const QString& text) {
    const QFontMetricsF fm(font, page.device());
    textAt(page, font, at - QPointF(fm.horizontalAdvance(text) / 2, fm.height() / 2), text);
}

QString signedMm(int v) {
    // Positive values get an explicit plus. Negative values carry their own minus.
    return v > 0 ? QStringLiteral("+%1").arg(v) : QString::number(v);
}

// A cross through o with a ruler on each arm: a tick every millimetre, longer every 5, numbered
// every 10, positive to the right and down as the offsets are.
void drawMark(QPainter& page, const CalibrationMark& mark, QPointF o, mvprn::Resolution dpi) {
    QPen pen(Qt::black);
    pen.setWidthF(mm(0.2, dpi));
    pen.setCapStyle(Qt::FlatCap);
    page.setPen(pen);
    // Each arm runs 2 mm past the last tick.
    const double arm = mm(kRulerMm + 2, dpi);
    page.drawLine(QPointF(o.x() - arm, o.y()), QPointF(o.x() + arm, o.y()));
    page.drawLine(QPointF(o.x(), o.y() - arm), QPointF(o.x(), o.y() + arm));

    const QFont numbers = sheetFont(mm(2.0, dpi));
    for (int k = -kRulerMm; k <= kRulerMm; ++k) {
        if (k == 0)
            continue;
        // ±10 gets 1.3 mm each side, ±5 gets 0.9 mm, and the rest get 0.5 mm. Negative k works
        // too, because -10 % 10 is 0.
        const double half = mm(k % 10 == 0 ? 1.3 : k % 5 == 0 ? 0.9 : 0.5, dpi);
        const double along = mm(k, dpi);
        page.drawLine(QPointF(o.x() + along, o.y() - half), QPointF(o.x() + along, o.y() + half));
        // The same k measures down the vertical arm, so ticks below the cross are positive, like
        // the offsets.
        page.drawLine(QPointF(o.x() - half, o.y() + along), QPointF(o.x() + half, o.y() + along));
        if (k % 10 == 0) {
            // Numbers sit 2.8 mm below the horizontal arm and 3.6 mm to the right of the vertical
            // arm.
            textCentredAt(page, numbers, QPointF(o.x() + along, o.y() + mm(2.8, dpi)), signedMm(k));
            textCentredAt(page, numbers, QPointF(o.x() + mm(3.6, dpi), o.y() + along), signedMm(k));
        }
    }
    const QFont label = sheetFont(mm(2.2, dpi));
    const QFontMetricsF fm(label, page.device());
    // The label goes up and to the right of the cross: its bottom is 1.8 mm above the horizontal
    // arm and it starts 1.8 mm right of the vertical one.
    textAt(page, label, QPointF(o.x() + mm(1.8, dpi), o.y() - mm(1.8, dpi) - fm.height()),
           mark.label);
}

} // namespace

std::vector<CalibrationMark> calibrationMarks(std::size_t typeIndex) {
    const Layout& L = slipLayout(typeIndex);
    return {{QStringLiteral("お届け先〒"), L.zip[0]},
            {QStringLiteral("ご依頼主おなまえ"), L.myName},
            {QStringLiteral("日付（日）"), L.dateDay}};
}

QPointF markOrigin(LayoutPoint p, mvprn::Resolution dpi) {
    // x is converted at the horizontal resolution and then scaled into vertical dots. At 300 × 600
    // dpi this doubles the horizontal dot count.
    return {toDevice(p.x, scaleFromDpi(dpi.x), 0) * double(dpi.y) / dpi.x,
            double(toDevice(p.y, scaleFromDpi(dpi.y), 0))};
}

void drawCalibrationSheet(QPainter& page, std::size_t typeIndex, mvprn::Resolution dpi) {
    const SlipType& type = slipTypes().at(typeIndex);
    SlipEntry form;
    // An entry holding only the slip type's Shift-JIS name, so drawFormOutlines draws that type's
    // outlines and no texts.
    form.ComboBox_SEL = type.sjis;
    // save and restore keep the render hint, pen and font from leaking into the rest of the job's
    // page.
    page.save();
    page.setRenderHint(QPainter::Antialiasing);
    drawFormOutlines(page, form, dpi);
    for (const CalibrationMark& mark : calibrationMarks(typeIndex))
        drawMark(page, mark, markOrigin(mark.at, dpi), dpi);

    // Under the form: which sheet this is, and what to do with it.
    int bottom = 0;
    // The lowest box edge in layout units; markOrigin turns it into dots, and the text starts 6 mm
    // below it.
    for (const OutlineBox& b : formOutlines(slipLayout(typeIndex), type))
        bottom = std::max(bottom, b.y + b.height);
    const double y = markOrigin({0, bottom}, dpi).y() + mm(6, dpi);
    const QFont heading = sheetFont(mm(3.0, dpi));
    page.setPen(Qt::black);
    textAt(page, heading, QPointF(mm(5, dpi), y),
           QStringLiteral("位置合わせ用紙　%1　%2×%3 dpi　印字位置調整 0 で印刷")
               .arg(QString::fromUtf8(type.utf8.data(), qsizetype(type.utf8.size())))
               .arg(dpi.x)
               .arg(dpi.y));
    textAt(page, heading, QPointF(mm(5, dpi), y + mm(5, dpi)),
           QStringLiteral("送り状に重ねて光に透かし、送り状の枠とのずれを十字の目盛りで読んで"
                          "（右・下が＋）mm入力に入れてください"));
    page.restore();
}

void printCalibrationSheet(TMvPrinter& printer, std::size_t typeIndex) {
    // The sheet is a single page, so the page index is ignored.
    printPagesJob(printer, 1, [&](int, QPainter& page, mvprn::Resolution dpi) {
        drawCalibrationSheet(page, typeIndex, dpi);
    });
}

} // namespace slip
