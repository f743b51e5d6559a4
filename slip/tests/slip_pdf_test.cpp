/*
 * Qt Test suite for the slip renderer and its command-line tool. It checks where the painter
 * canvas puts text and which fonts it picks, how slipFromJson fills the entry and words its
 * errors, and where texts land in a rendered PDF. It also runs the tool built at MIVO_SLIP_PDF as
 * a child process and checks how it exits, what it reports on standard error and where it writes
 * its output. initTestCase registers the font substitutions before any slot runs, so face names
 * resolve to the families the checks compare. PDF contents are read back through pdfWords as words
 * with boxes.
 */
#include "platform/codepage.h"
#include "printer/pdf_page.h"
#include "slip/print_command.h"
#include "slip/qpainter_canvas.h"
#include "slip/slip_pdf.h"
#include "slip/slip_types.h"
#include "test_support/pdf_words.h"
#include "test_support/shared_temp.h"
#include "widgets/fonts.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <grp.h>
#include <unistd.h>

using namespace slip;

namespace {

// Left without its closing brace: every user appends further pairs, each beginning with a comma,
// and closes the object itself. The texts are UTF-8 here; the entry holds them converted with
// cp932.
const char* const kFullSlip = R"({
  "ComboBox_FontSize": 1,
  "Edit_Zip": "123-4567", "Edit_Add1": "東京都千代田区丸の内", "Edit_Add2": "１－２－３",
  "Edit_Custo1": "山田太郎", "Edit_tel": "03-1234-5678",
  "Edit_MyZip": "987-6543", "Edit_MyADD1": "大阪府大阪市北区", "Edit_MyADD2": "梅田２－２",
  "Edit_My": "佐藤花子", "Edit_MyTEL": "06-9876-5432",
  "Edit_G1": "書籍", "Edit_G2": "衣類", "Edit_G3": "食品",
  "DateTimePicker_1": "2026/12/06", "Edit_de_date1": "12", "Edit_de_date2": "24",
  "CheckBox_t2": true, "CheckBox_t72": true, "CheckBox_n1": true)";

// The tool's input: in.json in dir.
QString inputFile(const QTemporaryDir& dir, const QByteArray& json) {
    // Opening with WriteOnly truncates, so a second call for the same folder replaces the earlier
    // input at the same path. A failed open or a short write stops the whole run through qFatal.
    const QString in = dir.filePath(QStringLiteral("in.json"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(json) != json.size())
        qFatal("cannot write %s", qPrintable(in));
    return in;
}

} // namespace

// Each private slot is a test case; a slot with a _data twin runs once per row added there.
class SlipPdfTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::registerFontSubstitutions(); }

    // At 72 dpi the cell's corner must be exactly at (50, 40). That pixel is painted with the
    // white brush, while its neighbours to the left and above keep the grey fill.
    void canvasPutsTheTopLeftOfTheTextCellAtThePoint() {
        QImage image(300, 150, QImage::Format_RGB32);
        const QRgb grey = qRgb(128, 128, 128);
        image.fill(grey);
        {
            // The painter lives in this block so that painting ends before the pixels are read.
            QPainter painter(&image);
            QPainterCanvas canvas(painter, 72); // 72 dpi: one point is one pixel
            canvas.setFontFace(std::string(kFaceLucida));
            canvas.setFontSize(40);
            canvas.setFontColor(kBlack);
            canvas.setBrushColor(kWhite);
            canvas.textOut(50, 40, "1");
        }
        const QFontMetrics fm(QFont(QStringLiteral("DejaVu Sans"), -1), nullptr);
        QCOMPARE(image.pixel(50, 40), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(49, 40), grey);
        QCOMPARE(image.pixel(50, 39), grey);
        // Dark pixels (grey below 60) bound the glyph, and pure white ones mark the cell, whose
        // lowest row becomes boxBottom. The start values are the opposite image edges, so any hit
        // replaces them.
        int top = image.height(), left = image.width(), bottom = 0, boxBottom = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (qGray(c) < 60)
                    top = std::min(top, y), left = std::min(left, x), bottom = std::max(bottom, y);
                if (c == qRgb(255, 255, 255))
                    boxBottom = std::max(boxBottom, y);
            }
        // The glyph sits inside the box below and right of the point, not above a baseline there.
        QVERIFY(top > 40 && left >= 50);
        QVERIFY(bottom < boxBottom);
        QVERIFY(boxBottom >= 40 + 40); // the cell is at least the 40-pixel character height
    }

    // QFontInfo gives the family actually resolved, which depends on the substitutions registered
    // in initTestCase; font() holds the size in pixels at the canvas resolution.
    void canvasFacesAndSizes() {
        QImage image(10, 10, QImage::Format_RGB32);
        QPainter painter(&image);
        QPainterCanvas canvas(painter, 600);
        canvas.setFontFace(std::string(kFaceMincho));
        canvas.setFontSize(11);
        QCOMPARE(QFontInfo(canvas.font()).family(), QStringLiteral("IPAPMincho"));
        QCOMPARE(canvas.font().pixelSize(), 92); // 11 pt at 600 dpi: 91.67 dots
        canvas.setFontFace(std::string(kFaceLucida));
        canvas.setFontStyle(styles(FontStyle::Bold));
        QCOMPARE(QFontInfo(canvas.font()).family(), QStringLiteral("DejaVu Sans"));
        QVERIFY(canvas.font().bold());
        canvas.setFontStyle(styles(FontStyle::None)); // the whole set is replaced
        QVERIFY(!canvas.font().bold());
    }

    // Numbers and texts are both accepted for the label keys and stored as texts. dpi 360 sets
    // both s.dpi and Label_dpix to 360, Label_Prn_Top -12 becomes "-12", and ComboBox_SEL 3 keeps
    // both the index and the text of slip type 3.
    void jsonIsReadIntoTheEntry() {
        const QByteArray json = QByteArray(kFullSlip) +
                                R"(, "ComboBox_SEL": 3, "dpi": 360, "Label_Prn_Top": -12,
                                      "Label_Prn_Left": "7", "CheckBox_My": false})";
        const PdfSlip s = slipFromJson(json);
        QCOMPARE(s.dpi, 360);
        QCOMPARE(s.entry.ComboBox_SEL, slipTypes()[3].sjis);
        QCOMPARE(s.entry.ComboBox_SELIndex, 3);
        QCOMPARE(s.entry.Edit_Add1, cp932::fromUtf8("東京都千代田区丸の内"));
        QCOMPARE(s.entry.Label_dpix, std::string("360"));
        QCOMPARE(s.entry.Label_Prn_Top, std::string("-12"));
        QCOMPARE(s.entry.Label_Prn_Left, std::string("7"));
        // CheckBox_t1 is absent from the JSON and reads as false, the same as the explicit false
        // of CheckBox_My.
        QVERIFY(!s.entry.CheckBox_My && s.entry.CheckBox_t72 && !s.entry.CheckBox_t1);
        QVERIFY(s.entry.DateTimePicker_1 == std::chrono::year{2026} / 12 / 6);

        // Index -1 is accepted for both combo boxes and leaves the type text empty; a resolution
        // that is not given reads as 600.
        const PdfSlip none = slipFromJson(R"({"ComboBox_SEL": -1, "ComboBox_FontSize": -1})");
        QVERIFY(none.entry.ComboBox_SEL.empty());
        QCOMPARE(none.entry.ComboBox_FontSize, -1);
        QCOMPARE(none.entry.Label_dpiy, std::string("600"));
    }

    // Each row pairs bad input with a part of the message it must produce, most naming the key
    // first. The date row names a day that does not exist, and the type row an index one past the
    // last of the six types. The unencodable row uses a character with no cp932 form and is
    // checked only by its key.
    void badJsonSaysWhichKeyAndWhy_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax") << QByteArray("{\"dpi\": }") << u"not valid JSON"_qs;
        QTest::newRow("array") << QByteArray("[]") << u"one JSON object"_qs;
        QTest::newRow("typo") << QByteArray(R"({"Edit_zip": "1"})") << u"Edit_zip: unknown key"_qs;
        QTest::newRow("date") << QByteArray(R"({"DateTimePicker_1": "2026/02/30"})")
                              << u"DateTimePicker_1: must be a date"_qs;
        QTest::newRow("type") << QByteArray(R"({"ComboBox_SEL": 6})")
                              << u"ComboBox_SEL: must be a slip type index"_qs;
        QTest::newRow("flag") << QByteArray(R"({"CheckBox_t1": 1})")
                              << u"CheckBox_t1: must be true or false"_qs;
        QTest::newRow("text") << QByteArray(R"({"Edit_G1": 5})") << u"Edit_G1: must be a text"_qs;
        QTest::newRow("dpi") << QByteArray(R"({"dpi": 0})") << u"dpi: must be between"_qs;
        QTest::newRow("unencodable") << QByteArray(R"({"Edit_My": "😀"})") << u"Edit_My: "_qs;
    }
    void badJsonSaysWhichKeyAndWhy() {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        try {
            slipFromJson(json);
            QFAIL("accepted");
        } catch (const SlipJsonError& e) {
            // Only containment is checked, and the message is printed on failure, so the rest of
            // the wording may change.
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }

    // The PDF as a printer receives it: every text stands where the layout puts it, to the dot
    // of each axis, from the exact corner of the printable area, on a page of the paper's
    // exact size, and glyphs keep their shape at any resolution.
    void pdfPlacesTextsAtTheirLayoutPositions_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("dpix");
        QTest::addColumn<int>("dpiy");
        QTest::addColumn<QSizeF>("paper"); // mm
        QTest::addColumn<QMarginsF>("margins");
        // The rows vary type, each axis resolution, paper size and margins; the 1440x720 row uses
        // margins that are not whole points, and the letter row a paper other than A4.
        QTest::newRow("ﾕ00712 600 dpi, A4 without borders")
            << 0 << 600 << 600 << QSizeF(210, 297) << QMarginsF();
        QTest::newRow("ﾕ00720 360x180 impact printer")
            << 1 << 360 << 180 << QSizeF(209.9, 297.04) << QMarginsF(6.35, 12.7, 6.35, 12.7);
        QTest::newRow("ﾕ00763 1440x720 inkjet, borders off whole points")
            << 5 << 1440 << 720 << QSizeF(210, 297) << QMarginsF(3.39, 2.97, 3.39, 4.41);
        QTest::newRow("ﾕ00725 300x600 laser on letter")
            << 3 << 300 << 600 << QSizeF(215.9, 279.4) << QMarginsF(6.35, 4.23, 6.35, 4.23);
    }
    void pdfPlacesTextsAtTheirLayoutPositions() {
        QFETCH(int, type);
        QFETCH(int, dpix);
        QFETCH(int, dpiy);
        QFETCH(QSizeF, paper);
        QFETCH(QMarginsF, margins);
        // Top 15 and left -20 are offsets in dots, added below after the layout position is
        // scaled.
        const PdfSlip s =
            slipFromJson(QByteArray(kFullSlip) + ", \"ComboBox_SEL\": " + QByteArray::number(type) +
                         ", \"Label_dpix\": " + QByteArray::number(dpix) +
                         ", \"Label_dpiy\": " + QByteArray::number(dpiy) +
                         R"(, "Label_Prn_Top": 15, "Label_Prn_Left": -20})");
        // The same geometry drives the PDF page and the renderer's resolution, so page size,
        // margins and dots all come from one place.
        mvprn::PageGeometry geometry{paper, margins, {dpix, dpiy}, mvprn::Orientation::Portrait};
        mvprn::PdfPage page(geometry, jobTitle());
        renderSlipPage(TMv_d97_Dot{}, s.entry, *page.painter(), geometry.dpi);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("slip.pdf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(page.finish());
        f.close();
        const auto pdf = mivo::test::pdfWords(path);
        QVERIFY2(!pdf.words.isEmpty(), "pdftotext gave nothing");
        // Points per millimetre, about 2.835: A4's 210 mm gives a page 595.28 points wide.
        const double mm = 72 / 25.4;
        QVERIFY(std::abs(pdf.pageWidth - paper.width() * mm) < 0.001);
        QVERIFY(std::abs(pdf.pageHeight - paper.height() * mm) < 0.001);

        // Only type 1 uses the other positions for the zip digits and the first address line; the
        // names share positions across all rows.
        const bool familyA = type == 1;
        struct Item {
            QString text;
            int x, y; // layout units
        };
        const Item items[] = {
            {u"1"_qs, familyA ? 345 : 315, familyA ? 55 : 65},
            {u"7"_qs, familyA ? 620 : 655, familyA ? 55 : 65},
            {u"山田太郎"_qs, 300, 280},
            {u"東京都千代田区丸の内"_qs, 290, familyA ? 170 : 155},
            {u"佐藤花子"_qs, 340, 525},
        };
        // One dot in points on each axis; at 180 dpi a dot is 0.4 points.
        const double dotX = 72.0 / dpix, dotY = 72.0 / dpiy;
        for (const auto& it : items) {
            // Layout units are 1/160 inch and are rounded to whole dots before the offset. For
            // type 0 at 600 dpi with no margins, the zip digit at x 315 gives round(1181.25) =
            // 1181; minus 20 that is 1161 dots, or 139.32 points. y 65 gives round(243.75) + 15 =
            // 259 dots, or 31.08 points.
            const double x = margins.left() * mm + (std::round(it.x * dpix / 160.0) - 20) * dotX;
            const double y = margins.top() * mm + (std::round(it.y * dpiy / 160.0) + 15) * dotY;
            // misplacement returns an empty text when the word is found within one dot per axis of
            // the point, and otherwise says what is wrong.
            const QString miss = mivo::test::misplacement(pdf.words, it.text, x, y, dotX, dotY);
            QVERIFY2(miss.isEmpty(), qPrintable(miss));
        }
        // Four full-width characters are about four of their heights wide at every resolution.
        for (const auto& w : pdf.words)
            if (w.text == u"山田太郎"_qs) {
                // Width over height of the word's box; unequal scaling on one axis would push it
                // out of the 3.2 to 4.4 range.
                const double ratio = (w.xMax - w.xMin) / (w.yMax - w.yMin);
                QVERIFY2(ratio > 3.2 && ratio < 4.4, qPrintable(QString::number(ratio)));
            }
    }

    // A text that is not an integer for Label_Prn_Top fails the run with exit code 1 and the
    // integer-parse message; a valid offset then succeeds.
    void toolWritesThePdfOrSaysWhyNot() {
        QTemporaryDir dir;
        const QString in = inputFile(
            dir, R"({"ComboBox_SEL": 2, "Label_Prn_Top": "abc", "Edit_Zip": "123-4567"})");
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        QProcess p;
        p.start(QStringLiteral(MIVO_SLIP_PDF), {in, out});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError())
                    .contains(QStringLiteral("'abc' は有効な整数値ではありません")));
        QVERIFY(!QFile::exists(out)); // a failed render leaves no file behind

        // Rewrites the same in.json, so in still names the new input.
        inputFile(dir, R"({"ComboBox_SEL": 2, "Label_Prn_Top": 3, "Edit_Zip": "123-4567"})");
        p.start(QStringLiteral(MIVO_SLIP_PDF), {in, out});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const auto words = mivo::test::pdfWords(out).words;
        QCOMPARE(words.size(), 7 + 3); // seven zip pieces and the date
    }

    // Resolutions and offsets the renderer could not use are refused before anything is
    // written, the message naming the key, whether the value came as a number or a text.
    void toolRefusesValuesOutOfRangeNamingTheKey_data() {
        // Resolutions must lie in 36 to 4800 and offsets in -100000 to 100000 dots, whichever key
        // carries them.
        QTest::addColumn<QByteArray>("pair");
        QTest::addColumn<QString>("message");
        const QString dpi = u"must be between 36 and 4800 dots per inch"_qs;
        const QString dots = u"must be between -100000 and 100000 dots"_qs;
        QTest::newRow("dpi") << QByteArray(R"("dpi": 5000)") << u"dpi: "_qs + dpi;
        QTest::newRow("dpix zero") << QByteArray(R"("Label_dpix": 0)") << u"Label_dpix: "_qs + dpi;
        QTest::newRow("dpix negative text")
            << QByteArray(R"("Label_dpix": "-600")") << u"Label_dpix: "_qs + dpi;
        QTest::newRow("dpiy too high")
            << QByteArray(R"("Label_dpiy": 4801)") << u"Label_dpiy: "_qs + dpi;
        // An empty text fails parsing before any range check, so it gets the integer-parse
        // message.
        QTest::newRow("dpiy empty") << QByteArray(R"("Label_dpiy": "")")
                                    << u"Label_dpiy: '' は有効な整数値ではありません"_qs;
        // 1e12 is a valid JSON number but too large for 32 bits, so it is refused as not whole
        // rather than as out of range.
        QTest::newRow("dpiy past 32 bits")
            << QByteArray(R"("Label_dpiy": 1e12)") << u"Label_dpiy: must be a whole number"_qs;
        QTest::newRow("top") << QByteArray(R"("Label_Prn_Top": 100001)")
                             << u"Label_Prn_Top: "_qs + dots;
        // The text parses as a hex number, so it reaches the range check and fails there.
        QTest::newRow("top hex text, the largest 32-bit number")
            << QByteArray(R"("Label_Prn_Top": "$7FFFFFFF")") << u"Label_Prn_Top: "_qs + dots;
        QTest::newRow("left") << QByteArray(R"("Label_Prn_Left": -100001)")
                              << u"Label_Prn_Left: "_qs + dots;
        QTest::newRow("left text") << QByteArray(R"("Label_Prn_Left": "abc")")
                                   << u"Label_Prn_Left: 'abc' は有効な整数値ではありません"_qs;
    }
    void toolRefusesValuesOutOfRangeNamingTheKey() {
        QFETCH(QByteArray, pair);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Everything but the appended pair is valid, so the message can only come from that pair.
        const QString in =
            inputFile(dir, R"({"ComboBox_SEL": 0, "Edit_Zip": "123-4567", )" + pair + "}");
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        QProcess p;
        p.start(QStringLiteral(MIVO_SLIP_PDF), {in, out});
        QVERIFY(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        // Only this line from the tool itself (Qt may add its own notes).
        QVERIFY2(err.endsWith(u"mivo_slip_pdf: "_qs + message + u"\n"_qs), qPrintable(err));
        // A single occurrence of the tool's name proves it wrote exactly one message.
        QCOMPARE(err.count(u"mivo_slip_pdf"_qs), 1);
        QVERIFY(!QFile::exists(out));
    }

    // The calibration sheet's resolutions are checked like the slip's.
    void calibrationArgumentsAreRangeChecked() {
        // Arguments after --calibration are TYPE, the output, then optional DPIX and DPIY; each
        // case breaks one of them and leaves the earlier ones valid.
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        const struct {
            QStringList args;
            QString message;
        } cases[] = {
            {{u"9"_qs, out}, u"TYPE: must be a whole number from 0 to 5"_qs},
            {{u"0"_qs, out, u"0"_qs}, u"DPIX: must be a whole number from 36 to 4800"_qs},
            {{u"0"_qs, out, u"600"_qs, u"x"_qs},
             u"DPIY: must be a whole number from 36 to 4800"_qs},
        };
        for (const auto& c : cases) {
            QProcess p;
            p.start(QStringLiteral(MIVO_SLIP_PDF), QStringList{u"--calibration"_qs} + c.args);
            QVERIFY(p.waitForFinished(30000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QCOMPARE(p.exitCode(), 1);
            QVERIFY2(err.endsWith(u"mivo_slip_pdf: "_qs + c.message + u"\n"_qs), qPrintable(err));
            QVERIFY(!QFile::exists(out));
        }
    }

    // The limits themselves are taken, as numbers and as texts.
    void toolTakesTheLimits() {
        // Each limit is inclusive: 36 and 4800 dpi and offsets of 100000 dots either way render,
        // given as numbers or as texts.
        QTemporaryDir dir;
        const QString in = inputFile(
            dir, R"({"ComboBox_SEL": 0, "Edit_Zip": "123-4567", "dpi": 36, "Label_dpix": 36,
                    "Label_dpiy": "4800", "Label_Prn_Top": "-100000", "Label_Prn_Left": 100000})");
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        QProcess p;
        p.start(QStringLiteral(MIVO_SLIP_PDF), {in, out});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QVERIFY(QFile::exists(out));
    }

    // "-" is standard output; a symbolic link keeps pointing at the file it named, which gets
    // the new page; a folder that cannot be written is named with the reason.
    void toolWritesWhereTheOutputPoints_data() {
        // Output names are relative to the folder the tool runs in.
        QTest::addColumn<QString>("output");
        QTest::newRow("standard output") << u"-"_qs;
        QTest::newRow("symbolic link") << u"link.pdf"_qs;
        QTest::newRow("read-only folder") << u"locked/out.pdf"_qs;
    }
    void toolWritesWhereTheOutputPoints() {
        QFETCH(QString, output);
        // The folder comes from a shared template and gets read and search rights for other users,
        // so the tool can still read the input when it runs as nobody.
        QTemporaryDir dir(mivo::test::sharedTemporaryTemplate(u"slip-pdf"_qs));
        // Readable by the unprivileged user the tool runs as below.
        QVERIFY(QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString in = inputFile(dir, R"({"ComboBox_SEL": 2, "Edit_Zip": "123-4567"})");
        // target already holds three bytes, so a successful run shows that the page replaced it;
        // link.pdf is a relative link to it.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pages")));
        const QString target = dir.filePath(QStringLiteral("pages/slip.pdf"));
        QVERIFY(QFile::link(QStringLiteral("pages/slip.pdf"), dir.filePath(u"link.pdf"_qs)));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // With no write rights for anyone, not even the owner can create files in locked.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        QVERIFY(QFile::setPermissions(dir.filePath(u"locked"_qs),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));

        const bool locked = output == u"locked/out.pdf"_qs;
        // nobody runs a copy: the build may lie where only its owner can read.
        const QString tool = dir.filePath(u"mivo_slip_pdf"_qs);
        QVERIFY(QFile::copy(QStringLiteral(MIVO_SLIP_PDF), tool));
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // The modifier runs in the child before the tool starts and changes user only when the
        // test runs as root. It drops extra groups, then the group, then the user, and exits with
        // 99 if any step fails.
        if (locked) // root writes into any folder: the tool then runs as nobody
            p.setChildProcessModifier([] {
                if (::geteuid() == 0 &&
                    (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                    ::_exit(99);
            });
        p.start(tool, {in, output});
        QVERIFY(p.waitForFinished(30000));
        const QByteArray err = p.readAllStandardError();
        const QByteArray stdOut = p.readAllStandardOutput();
        if (locked) {
            QCOMPARE(p.exitCode(), 1);
            // The message names the output as given and adds the system's reason for the failure.
            QVERIFY2(err.contains(u"mivo_slip_pdf: locked/out.pdf に書き込めません "
                                  "(アクセスが許可されていません)\n"_qs.toUtf8()),
                     err.constData());
            // No temporary or partial file may be left in the folder.
            QVERIFY(QDir(dir.filePath(u"locked"_qs))
                        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
            return;
        }
        QVERIFY2(p.exitCode() == 0, err.constData());
        QVERIFY(!err.contains("mivo_slip_pdf"));
        QString pdf = target;
        if (output == u"-"_qs) {
            // Standard output carries the whole PDF, from its header to its end marker; it is
            // saved to a file so its words can be read.
            QVERIFY(stdOut.startsWith("%PDF-") && stdOut.trimmed().endsWith("%%EOF"));
            pdf = dir.filePath(u"stdout.pdf"_qs);
            QFile saved(pdf);
            QVERIFY(saved.open(QIODevice::WriteOnly));
            saved.write(stdOut);
        } else {
            QVERIFY(stdOut.isEmpty());
            // The link is still a link to target, which now holds the new page.
            QCOMPARE(QFileInfo(dir.filePath(u"link.pdf"_qs)).symLinkTarget(), target);
        }
        QCOMPARE(mivo::test::pdfWords(pdf).words.size(), 7 + 3); // seven zip pieces and the date
    }

    // At 160 dpi a pixel is a layout unit: the first zip box of a family A form has its top
    // edge 4 units above the zip's text origin (345, 55), and only --outlines draws it.
    void toolDrawsTheFormOutlinesOnlyWhenAsked() {
        // The same input is rendered twice, without and then with --outlines. Each page is
        // rasterised in grey by pdftoppm at 160 dpi, where one pixel is one layout unit.
        QTemporaryDir dir;
        const QString in = inputFile(dir, R"({"ComboBox_SEL": 2, "Label_Prn_Top": 40})");
        for (const bool outlines : {false, true}) {
            const QString out = dir.filePath(QStringLiteral("out.pdf"));
            QStringList args{in, out};
            if (outlines)
                args.prepend(QStringLiteral("--outlines"));
            QCOMPARE(QProcess::execute(QStringLiteral(MIVO_SLIP_PDF), args), 0);
            const QString png = dir.filePath(QStringLiteral("page"));
            QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-r"), QStringLiteral("160"),
                                        QStringLiteral("-gray"), QStringLiteral("-png"),
                                        QStringLiteral("-singlefile"), out, png}),
                     0);
            const QImage page(png + QStringLiteral(".png"));
            QVERIFY(!page.isNull());
            int darkOnEdge = 0;
            // 35 columns along the box's top edge. Since the line lies across both rows, a column
            // counts as dark if either row is.
            for (int x = 345; x < 380; ++x) // the line lies across pixel rows 50 and 51
                darkOnEdge += std::min(qGray(page.pixel(x, 50)), qGray(page.pixel(x, 51))) < 220;
            // More than 30 dark columns mark a drawn line, and that must happen only with
            // --outlines.
            QCOMPARE(darkOnEdge > 30, outlines);
            // The inside of the box stays white in both runs, so the outlines are not filled.
            QCOMPARE(qGray(page.pixel(360, 65)), 255); // inside the box: paper
        }
    }
};

QTEST_MAIN(SlipPdfTest)
#include "slip_pdf_test.moc"
