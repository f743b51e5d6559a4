/*
 * Runs pdftotext -bbox and pdftoppm as child processes and turns their output into word boxes and
 * grey images, so tests can check where text and marks land on a finished page. pdfWords and
 * pdfPages share bboxText and parsePage. misplacement measures a word's distance in units of
 * tolerance. layoutMisplacement first turns 1/160 inch layout units into points on a printer's dot
 * grid and then calls it. crossCentre finds a cross from the ink summed per column and per row.
 */
#include "test_support/pdf_words.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mivo::test {

namespace {

// Page size comes from the first <page> element only, but words are collected from the whole
// string, so passing the full output gathers the words of every page.
PdfWords parsePage(const QString& out) {
    PdfWords result;
    static const QRegularExpression page(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    if (const auto m = page.match(out); m.hasMatch()) {
        result.pageWidth = m.captured(1).toDouble();
        result.pageHeight = m.captured(2).toDouble();
    }
    // The text group takes the raw characters up to the next '<', so XML entities in a word stay
    // as pdftotext wrote them.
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
    // "-" as the output file makes pdftotext write to standard output, which is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // A timeout of 60 s or a non-zero exit gives an empty string, which callers treat as an
    // unreadable file.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

PdfWords pdfWords(const QString& pdfPath) {
    const QString out = bboxText(pdfPath);
    // An empty result keeps pageWidth at -1, which tells "unreadable" apart from a page without
    // words.
    return out.isEmpty() ? PdfWords{} : parsePage(out);
}

QList<PdfWords> pdfPages(const QString& pdfPath) {
    QList<PdfWords> pages;
    const QString out = bboxText(pdfPath);
    // Each page's words follow its <page> element.
    for (qsizetype at = out.indexOf(QStringLiteral("<page ")); at >= 0;) {
        // The search starts at at + 1 so it skips the element just found; the last page takes the
        // rest of the output (mid with -1).
        const qsizetype next = out.indexOf(QStringLiteral("<page "), at + 1);
        pages.push_back(parsePage(out.mid(at, next < 0 ? -1 : next - at)));
        at = next;
    }
    return pages;
}

QList<PdfWords> pdfPagesOf(const QByteArray& pdf) {
    // The folder and its file are removed when this returns, after pdfPages has read the file;
    // close() flushes the bytes before pdftotext opens it.
    const QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("job.pdf")));
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    f.close();
    return pdfPages(f.fileName());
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
        // Empty words are skipped because every text starts with an empty string; a word that is
        // only the start of text still counts.
        if (w.text.isEmpty() || !text.startsWith(w.text))
            continue;
        // Chebyshev distance in tolerances: with 0.2 pt on both axes, a word 0.1 pt right and 0.3
        // pt low scores max(0.5, 1.5) = 1.5, a miss.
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
    // The size of one dot in points: 600 dpi gives 0.12 pt, 360 dpi gives 0.2 pt.
    const double dotX = 72.0 / g.dpiX;
    const double dotY = 72.0 / g.dpiY;
    // Layout units are rounded to whole dots before the offset is added: layoutX 320 at 600 dpi is
    // 1200 dots, plus left 12 is 1212 dots, or 145.44 pt from the origin.
    const double x = g.originX + (std::round(layoutX * g.dpiX / 160.0) + g.left) * dotX;
    const double y = g.originY + (std::round(layoutY * g.dpiY / 160.0) + g.top) * dotY;
    return misplacement(words, text, x, y, dotX, dotY);
}

QString layoutMisplacement(const QList<PdfWord>& words, const QString& text, int layoutX,
                           int layoutY, int dpi, int top, int left, double originPt) {
    return layoutMisplacement(words, text, layoutX, layoutY,
                              DotGrid{dpi, dpi, originPt, originPt, top, left});
}

QImage pdfRaster(const QString& pdfPath, int dpiX, int dpiY, const QRect& crop) {
    QStringList args{QStringLiteral("-rx"), QString::number(dpiX),   QStringLiteral("-ry"),
                     QString::number(dpiY), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                     QStringLiteral("-f"),  QStringLiteral("1"),     QStringLiteral("-l"),
                     QStringLiteral("1")};
    // Only a crop that is given adds the -x/-y/-W/-H arguments, which pdftoppm takes in output
    // pixels.
    if (!crop.isNull())
        args << QStringLiteral("-x") << QString::number(crop.x()) << QStringLiteral("-y")
             << QString::number(crop.y()) << QStringLiteral("-W") << QString::number(crop.width())
             << QStringLiteral("-H") << QString::number(crop.height());
    args << pdfPath;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), args); // a PGM on standard output
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QImage image;
    image.loadFromData(p.readAllStandardOutput(), "PGM");
    // When the PGM does not load, the image stays null and the conversion returns a null image as
    // well.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

namespace {

// Where the darkest line across one axis lies: the centre of the columns (or rows) that hold
// at least half the ink of the darkest one, each weighted by its ink.
double lineCentre(const std::vector<double>& ink) {
    // Example: ink [0, 100, 255, 255, 40] has a top of 255, so only columns 2 and 3 count, giving
    // (255·2.5 + 255·3.5) / 510 = 3.0; with no ink at all the result is -1.
    const double top = ink.empty() ? 0 : *std::max_element(ink.begin(), ink.end());
    double sum = 0, weighted = 0;
    for (std::size_t i = 0; i < ink.size(); ++i)
        if (top > 0 && ink[i] >= top / 2) {
            sum += ink[i];
            weighted += ink[i] * (double(i) + 0.5);
        }
    return sum > 0 ? weighted / sum : -1;
}

} // namespace

QPointF crossCentre(const QImage& grey) {
    std::vector<double> columns(std::size_t(std::max(0, grey.width())));
    std::vector<double> rows(std::size_t(std::max(0, grey.height())));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Grey outlines and the faint edges of anti-aliasing are not the cross.
            const double ink = line[x] < 128 ? 255 - line[x] : 0;
            columns[std::size_t(x)] += ink;
            rows[std::size_t(y)] += ink;
        }
    }
    // Both centres are in the image's own pixels; the caller adds the crop's corner.
    return {lineCentre(columns), lineCentre(rows)};
}

} // namespace mivo::test
