#pragma once
// Where the words of a PDF stand, as pdftotext -bbox reads them: tests check a slip by the
// position of its texts on the finished page.
#include <QList>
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

// Empty when a word that starts text lies within tolerance points of (x, y) across and down,
// else a message saying how far the nearest one is. pdftotext may split a Japanese line into
// several words: the first one starts it.
QString misplacement(const QList<PdfWord>& words, const QString& text, double x, double y,
                     double tolerance);
// The same with a tolerance for each axis (a dot across and a dot down).
QString misplacement(const QList<PdfWord>& words, const QString& text, double x, double y,
                     double toleranceX, double toleranceY);

// The same for a text of the slip layout: (layoutX, layoutY) in 1/160 inch, turned into dots
// at dpi, moved by the offsets in dots and by the printable-area origin in points; one dot of
// tolerance.
QString layoutMisplacement(const QList<PdfWord>& words, const QString& text, int layoutX,
                           int layoutY, int dpi, int top = 0, int left = 0, double originPt = 0);

} // namespace mivo::test
