/*
 * Test helpers for slip printing: registration-file sections and sender files written in CP932
 * with CRLF line ends, tables of where each slip field is expected, and a check of printed PDF
 * words against them. makePlaces builds two tables, family A and B, once; slipPlaces picks one by
 * slip type. SlipPlaces::digits splits a code into per-group placed texts, and misplacedTexts
 * passes each expected text to layoutMisplacement and collects what it reports.
 */
#include "test_support/slip_run.h"

#include "platform/codepage.h"
#include "slip/slip_types.h"

#include <QFile>

namespace mivo::test {

namespace {

// Converts through UTF-8 in a std::string.
QByteArray cp932Bytes(const QString& text) {
    return QByteArray::fromStdString(cp932::fromUtf8(text.toStdString()));
}

// The two families differ in zip box positions, the first address line, the goods rows, the date
// and how the sender's zip is split.
SlipPlaces makePlaces(bool familyA) {
    SlipPlaces p;
    const int zipX[2][7] = {{315, 370, 425, 490, 545, 600, 655},
                            {345, 390, 435, 485, 530, 575, 620}};
    for (int i = 0; i < 7; ++i)
        p.zip[std::size_t(i)] = {1, QPoint(zipX[familyA][i], familyA ? 55 : 65)};
    p.add1 = {290, familyA ? 170 : 155};
    p.add2 = {290, 220};
    p.name = {300, 280};
    p.tel = {385, 322};
    const int goodsY = familyA ? 260 : 310;
    p.goods = {QPoint(750, goodsY), QPoint(750, goodsY + 30), QPoint(750, goodsY + 60)};
    p.deliveryMonth = {740, 136};
    p.deliveryDay = {810, 136};
    if (familyA)
        p.date = {QPoint(970, 116), QPoint(1040, 116), QPoint(1110, 116)};
    else
        p.date = {QPoint(970, 136), QPoint(1030, 136), QPoint(1090, 136)};
    // Family A has seven one-digit boxes; family B prints the sender zip as groups of 3 and 4
    // digits.
    if (familyA)
        for (int x : {335, 370, 410, 445, 480, 515, 550})
            p.senderZip.append({1, QPoint(x, 370)});
    else // the code's two groups print as two words
        p.senderZip = {{3, QPoint(375, 370)}, {4, QPoint(485, 370)}};
    p.senderAdd1 = {300, 420};
    p.senderAdd2 = {300, 470};
    p.senderName = {340, 525};
    p.senderTel = {410, 575};
    return p;
}

} // namespace

// Yields one CRLF-terminated section: a header named by the slip type's sjis string, the printer
// name in CP932, then the index and offsets. E.g. top 5 gives mvPrn_Top=5. slipType indexes
// slipTypes() unchecked.
QByteArray registrationSection(int slipType, int printerIndex, const QString& printerName, int top,
                               int left) {
    const std::string& section = slip::slipTypes()[std::size_t(slipType)].sjis;
    QByteArray out = "[" + QByteArray::fromStdString(section) + "]\r\n";
    out += "PrnName=" + cp932Bytes(printerName) + "\r\n";
    out += "PrnNoIndex=" + QByteArray::number(printerIndex) + "\r\n";
    out += "mvPrn_Top=" + QByteArray::number(top) + "\r\n";
    out += "mvPrn_Left=" + QByteArray::number(left) + "\r\n";
    return out;
}

// One CP932 line per entry, each ending in CRLF, the last included.
QByteArray senderFile(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines)
        out += cp932Bytes(line) + "\r\n";
    return out;
}

// Truncates any existing file; true only if it opened, every byte was written and the flush
// succeeded.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// Hyphens are removed, then each group takes its count of digits in turn: "123-4567" with groups
// of 3 and 4 gives "123" and "4567" at their places. A shorter code gives short or empty texts for
// the last groups.
QList<PlacedText> SlipPlaces::digits(const QList<DigitGroup>& groups, const QString& code,
                                     int page) {
    QString all = code;
    all.remove(QLatin1Char('-'));
    QList<PlacedText> out;
    qsizetype from = 0;
    for (const DigitGroup& g : groups) {
        out.append({all.mid(from, g.digits), g.at, page});
        from += g.digits;
    }
    return out;
}

// Slip types 1 and 2 use family A, all others family B; both tables are built on the first call.
const SlipPlaces& slipPlaces(int slipType) {
    static const SlipPlaces familyA = makePlaces(true), familyB = makePlaces(false);
    return slipType == 1 || slipType == 2 ? familyA : familyB;
}

// Page numbers in the messages are 1-based; an item on a page beyond the PDF is reported as such
// instead of checked.
QStringList misplacedTexts(const QList<PdfWords>& pages, const QList<PlacedText>& items,
                           const DotGrid& grid) {
    QStringList out;
    for (const PlacedText& it : items) {
        const QString where = QStringLiteral("page %1: ").arg(it.page + 1);
        if (it.page >= pages.size()) {
            out << where + it.text + QStringLiteral(" (no such page)");
            continue;
        }
        const QString miss =
            layoutMisplacement(pages[it.page].words, it.text, it.at.x(), it.at.y(), grid);
        if (!miss.isEmpty())
            out << where + miss;
    }
    return out;
}

// Uses the same dpi and the same origin for both axes.
QStringList misplacedTexts(const QList<PdfWords>& pages, const QList<PlacedText>& items, int dpi,
                           int top, int left, double originPt) {
    return misplacedTexts(pages, items, DotGrid{dpi, dpi, originPt, originPt, top, left});
}

} // namespace mivo::test
