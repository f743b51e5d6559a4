#include "test_support/pdf_words.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace mivo::test {

namespace {

PdfWords parsePage(const QString& out) {
    PdfWords result;
    static const QRegularExpression page(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    if (const auto m = page.match(out); m.hasMatch()) {
        result.pageWidth = m.captured(1).toDouble();
        result.pageHeight = m.captured(2).toDouble();
    }
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        result.words.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(),
                                m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)});
    }
    return result;
}

QString bboxText(const QString& pdfPath) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

PdfWords pdfWords(const QString& pdfPath) {
    const QString out = bboxText(pdfPath);
    return out.isEmpty() ? PdfWords{} : parsePage(out);
}

QList<PdfWords> pdfPages(const QString& pdfPath) {
    QList<PdfWords> pages;
    const QString out = bboxText(pdfPath);
    // Each page's words follow its <page> element.
    for (qsizetype at = out.indexOf(QStringLiteral("<page ")); at >= 0;) {
        const qsizetype next = out.indexOf(QStringLiteral("<page "), at + 1);
        pages.push_back(parsePage(out.mid(at, next < 0 ? -1 : next - at)));
        at = next;
    }
    return pages;
}

QString misplacement(const QList<PdfWord>& words, const QString& text, double x, double y,
                     double tolerance) {
    return misplacement(words, text, x, y, tolerance, tolerance);
}

QString misplacement(const QList<PdfWord>& words, const QString& text, double x, double y,
                     double toleranceX, double toleranceY) {
    // Distance in tolerances: at most 1 on both axes is in place.
    double best = 1e9, bestX = 0, bestY = 0;
    for (const auto& w : words) {
        if (w.text.isEmpty() || !text.startsWith(w.text))
            continue;
        const double d =
            std::max(std::abs(w.xMin - x) / toleranceX, std::abs(w.yMin - y) / toleranceY);
        if (d < best)
            best = d, bestX = w.xMin - x, bestY = w.yMin - y;
    }
    if (best <= 1)
        return {};
    return QStringLiteral("%1 is %2, %3 pt off (%4, %5)")
        .arg(text)
        .arg(bestX)
        .arg(bestY)
        .arg(x)
        .arg(y);
}

QString layoutMisplacement(const QList<PdfWord>& words, const QString& text, int layoutX,
                           int layoutY, const DotGrid& g) {
    const double dotX = 72.0 / g.dpiX;
    const double dotY = 72.0 / g.dpiY;
    const double x = g.originX + (std::round(layoutX * g.dpiX / 160.0) + g.left) * dotX;
    const double y = g.originY + (std::round(layoutY * g.dpiY / 160.0) + g.top) * dotY;
    return misplacement(words, text, x, y, dotX, dotY);
}

QString layoutMisplacement(const QList<PdfWord>& words, const QString& text, int layoutX,
                           int layoutY, int dpi, int top, int left, double originPt) {
    return layoutMisplacement(words, text, layoutX, layoutY,
                              DotGrid{dpi, dpi, originPt, originPt, top, left});
}

} // namespace mivo::test
