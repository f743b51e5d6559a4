#pragma once
// What the tests of a printed slip share: the files a run of the program starts from (a
// printer registration, a sender) and where the text of each field starts on a slip type's
// layout. The places are written down here once, by hand, so a test checks the renderer
// against them rather than against its own table.
#include "test_support/pdf_words.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>

namespace mivo::test {

// One slip type's section of the printer registration file mivo_a500.ini (CP932, CR LF):
// the printer by its index in the program's list and by its name, and the offsets in dots.
QByteArray registrationSection(int slipType, int printerIndex, const QString& printerName, int top,
                               int left);

// A sender file (my0.txt … my9.txt): its five lines (postal code, two address lines, name,
// telephone) in CP932, each ended by CR LF.
QByteArray senderFile(const QStringList& lines);

// Writes bytes as the whole file; false when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes);

// A text expected at a place of a slip layout, in layout units (1/160 inch), on a page of
// the printed document (0 = the first).
struct PlacedText {
    QString text;
    QPoint at;
    int page = 0;
    bool operator==(const PlacedText&) const = default;
};

// Digits of a postal code that print as one word, and where the first of them starts.
struct DigitGroup {
    int digits = 1;
    QPoint at;
};

// Where each field's text starts on a slip type's layout. ﾕ00720 and ﾕ00724 share one layout,
// the other four types another.
struct SlipPlaces {
    std::array<DigitGroup, 7> zip; // the recipient's code: a box per digit
    QPoint add1, add2, name, tel;
    std::array<QPoint, 3> goods;
    QPoint deliveryMonth, deliveryDay; // the delivery date boxes
    std::array<QPoint, 3> date;        // the slip's date: year, month, day
    QList<DigitGroup> senderZip;       // a box per digit, or one per group
    QPoint senderAdd1, senderAdd2, senderName, senderTel;

    // The texts of a postal code ("123-4567" or "1234567") at the groups' places.
    static QList<PlacedText> digits(const QList<DigitGroup>& groups, const QString& code,
                                    int page = 0);
    QList<PlacedText> zipTexts(const QString& code, int page = 0) const {
        return digits(QList<DigitGroup>(zip.begin(), zip.end()), code, page);
    }
    QList<PlacedText> senderZipTexts(const QString& code, int page = 0) const {
        return digits(senderZip, code, page);
    }
};
const SlipPlaces& slipPlaces(int slipType);

// The texts of items that do not stand where they should on their page, each named with its
// page ("page 2: …"); empty when all are in place. The places are turned into dots at dpi,
// moved by the offsets in dots and by the printable-area origin in points, with one dot of
// tolerance (layoutMisplacement). A page the document lacks counts as a miss.
QStringList misplacedTexts(const QList<PdfWords>& pages, const QList<PlacedText>& items, int dpi,
                           int top = 0, int left = 0, double originPt = 0);
// The same on a printer's own grid: its resolution and printable-area origin on each axis.
QStringList misplacedTexts(const QList<PdfWords>& pages, const QList<PlacedText>& items,
                           const DotGrid& grid);

} // namespace mivo::test
