#pragma once
// Where the words of a PDF stand, as pdftotext -bbox reads them: tests check a slip by the
// position of its texts on the finished page.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

namespace mivo::test {

// A word's box in points from the top-left corner of its page.
struct PdfWord {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

struct PdfWords {
    double pageWidth = -1; // of the first page, in points
    double pageHeight = -1;
    QList<PdfWord> words;
};

// Empty (no words, no page width) when pdftotext cannot read the file.
PdfWords pdfWords(const QString& pdfPath);

// The same for every page, in page order; empty when pdftotext cannot read the file.
QList<PdfWords> pdfPages(const QString& pdfPath);
// The same for a PDF at hand, such as a print job's bytes.
QList<PdfWords> pdfPagesOf(const QByteArray& pdf);

// Empty when a word that starts text lies within tolerance points of (x, y) across and down,
// else a message saying how far the nearest one is. pdftotext may split a Japanese line into
// several words: the first one starts it.
QString misplacement(const QList<PdfWord>& words, const QString& text, double x, double y,
                     double tolerance);
// The same with a tolerance for each axis (a dot across and a dot down).
QString misplacement(const QList<PdfWord>& words, const QString& text, double x, double y,
                     double toleranceX, double toleranceY);

// Where a printer puts the slip: its resolution on each axis, the printable area's origin in
// points from the paper's top-left corner and the offsets in dots.
struct DotGrid {
    int dpiX = 600;
    int dpiY = 600;
    double originX = 0;
    double originY = 0;
    int top = 0;
    int left = 0;
};

// The same for a text of the slip layout: (layoutX, layoutY) in 1/160 inch, turned into dots of
// the grid on each axis, moved by its offsets and origin; one dot of tolerance on each axis.
QString layoutMisplacement(const QList<PdfWord>& words, const QString& text, int layoutX,
                           int layoutY, const DotGrid& grid);
// The same at one resolution on both axes with the origin as far in on both.
QString layoutMisplacement(const QList<PdfWord>& words, const QString& text, int layoutX,
                           int layoutY, int dpi, int top = 0, int left = 0, double originPt = 0);

// The first page as pdftoppm draws it at dpiX across and dpiY down (one pixel per printer dot on
// each axis), in grey; only crop (in those pixels) when it is given. Null when pdftoppm fails.
QImage pdfRaster(const QString& pdfPath, int dpiX, int dpiY, const QRect& crop = {});

// The centre of the one long dark horizontal and vertical line of a grey image (a cross), in
// its pixels: a line covering pixel column x alone has its centre at x + 0.5. Only dark pixels
// count, and short strokes (ticks, letters) weigh far less than the long arms.
QPointF crossCentre(const QImage& grey);

} // namespace mivo::test
