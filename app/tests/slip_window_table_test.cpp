// Every field and check box of the entry window that reaches the slip, set as a user sets it,
// printed with F11 to the PDF-file destination, and found at its place on the page: a field or
// box wired to the wrong item (or not at all) lands elsewhere or nowhere.
#include "window_fixture.h"

#include "printer/pdf_destination.h"
#include "test_support/pdf_words.h"
#include "test_support/slip_run.h"
#include "widgets/fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using mivo::MessageBox;
using mvprn::PdfDestinationPlatform;

namespace {

using mivo::test::PlacedText;

// The texts the fields below print, at their places on the slip type's layout.
QList<PlacedText> fieldTexts(int type, bool date, bool sender) {
    // slipPlaces gives the places of one slip type's layout, and zipTexts gives the placed texts
    // that one postal code prints as.
    const mivo::test::SlipPlaces& at = mivo::test::slipPlaces(type);
    QList<PlacedText> out = at.zipTexts(QStringLiteral("123-4567"));
    // Month 04 and day 15 are what everyControlPrintsAtItsPlace types into Edit_de_date1 and
    // Edit_de_date2. The recipient and goods texts likewise mirror its table of fields.
    out += {
        {QStringLiteral("04"), at.deliveryMonth},    {QStringLiteral("15"), at.deliveryDay},
        {QStringLiteral("東京都千代田区"), at.add1}, {QStringLiteral("丸の内一丁目"), at.add2},
        {QStringLiteral("山田太郎"), at.name},       {QStringLiteral("03-1111-2222"), at.tel},
        {QStringLiteral("りんご"), at.goods[0]},     {QStringLiteral("みかん"), at.goods[1]},
        {QStringLiteral("ぶどう"), at.goods[2]},
    };
    // The slip date 2026-03-09 set on DateTimePicker_1 is expected as 26, 03 and 09 at the three
    // date places, and only while CheckBox_Date_1 stays ticked.
    if (date)
        out += {{QStringLiteral("26"), at.date[0]},
                {QStringLiteral("03"), at.date[1]},
                {QStringLiteral("09"), at.date[2]}};
    // The sender's block, zip included, is expected only while CheckBox_My stays ticked.
    if (sender) {
        out += at.senderZipTexts(QStringLiteral("890-1234"));
        out += {{QStringLiteral("大阪府大阪市"), at.senderAdd1},
                {QStringLiteral("北区梅田"), at.senderAdd2},
                {QStringLiteral("佐藤花子"), at.senderName},
                {QStringLiteral("06-3333-4444"), at.senderTel}};
    }
    return out;
}

} // namespace

// Every print writes slip.pdf into pdfDir through the file chooser set in initTestCase, and each
// test reads the words back from there.
class SlipWindowTableTest : public QObject {
    Q_OBJECT
    QTemporaryDir pdfDir;

private slots:
    void initTestCase() {
        mivo::registerFontSubstitutions();
        PdfDestinationPlatform::setFileChooser(
            [this](const QString&) { return pdfDir.filePath(QStringLiteral("slip.pdf")); });
    }
    // The chooser captures this, so it is cleared once the tests are done.
    void cleanupTestCase() { PdfDestinationPlatform::setFileChooser(nullptr); }

    // There is one row per time-slot box of each set, each paired with a notice box. Each type
    // also gets a row with nothing ticked and both the date and the sender left out.
    void everyControlPrintsAtItsPlace_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("timeBox"); // empty: none ticked
        QTest::addColumn<QPoint>("timeMark");
        QTest::addColumn<QString>("noticeBox");
        QTest::addColumn<QPoint>("noticeMark");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("sender");
        // These are the expected places of the two notice marks at PdfDestinationPlatform::kDpi.
        // none is a null QPoint, which the test reads as no mark to look for.
        const QPoint n1(730, 76), n2(774, 76), none;
        // ﾕ00712: the six-slot set.
        const QList<QPoint> six = {{740, 200}, {812, 200}, {886, 200},
                                   {740, 250}, {812, 250}, {886, 250}};
        // Even slots of ﾕ00712 go with CheckBox_n1 and odd ones with CheckBox_n2. The ﾕ00720 rows
        // swap this, so each type prints each notice mark in some row.
        for (int i = 0; i < 6; ++i)
            QTest::addRow("ﾕ00712 CheckBox_t%d", i + 1)
                << 0 << QStringLiteral("CheckBox_t%1").arg(i + 1) << six[i]
                << (i % 2 ? QStringLiteral("CheckBox_n2") : QStringLiteral("CheckBox_n1"))
                << (i % 2 ? n2 : n1) << true << true;
        // ﾕ00720: the seven-slot set, layout family A.
        const int seven[] = {734, 799, 860, 925, 990, 1055, 1120};
        // The seven slots share one row of the layout, so only x differs between them.
        for (int i = 0; i < 7; ++i)
            QTest::addRow("ﾕ00720 CheckBox_t7%d", i + 1)
                << 1 << QStringLiteral("CheckBox_t7%1").arg(i + 1) << QPoint(seven[i], 200)
                << (i % 2 ? QStringLiteral("CheckBox_n1") : QStringLiteral("CheckBox_n2"))
                << (i % 2 ? n1 : n2) << true << true;
        QTest::newRow("ﾕ00712 without date and sender")
            << 0 << QString() << none << QString() << none << false << false;
        QTest::newRow("ﾕ00720 without date and sender")
            << 1 << QString() << none << QString() << none << false << false;
    }
    void everyControlPrintsAtItsPlace() {
        QFETCH(int, type);
        QFETCH(QString, timeBox);
        QFETCH(QPoint, timeMark);
        QFETCH(QString, noticeBox);
        QFETCH(QPoint, noticeMark);
        QFETCH(bool, date);
        QFETCH(bool, sender);

        // This is set before StartedWindow is built, for the window to print through the PDF
        // destination.
        nextPrinterPlatform() = std::make_unique<PdfDestinationPlatform>(nullptr);
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->ComboBox_SEL->setCurrentIndex(type);
        // QComboBox emits activated only on user interaction, not on setCurrentIndex, so it is
        // emitted here to run what a user's choice runs.
        emit w->ComboBox_SEL->activated(type);

        const QList<QPair<QLineEdit*, QString>> fields = {
            {w->Edit_Zip, QStringLiteral("123-4567")},
            {w->Edit_Add1, QStringLiteral("東京都千代田区")},
            {w->Edit_Add2, QStringLiteral("丸の内一丁目")},
            {w->Edit_Custo1, QStringLiteral("山田太郎")},
            {w->Edit_tel, QStringLiteral("03-1111-2222")},
            {w->Edit_MyZip, QStringLiteral("890-1234")},
            {w->Edit_MyADD1, QStringLiteral("大阪府大阪市")},
            {w->Edit_MyADD2, QStringLiteral("北区梅田")},
            {w->Edit_My, QStringLiteral("佐藤花子")},
            {w->Edit_MyTEL, QStringLiteral("06-3333-4444")},
            {w->Edit_G1, QStringLiteral("りんご")},
            {w->Edit_G2, QStringLiteral("みかん")},
            {w->Edit_G3, QStringLiteral("ぶどう")},
            {w->Edit_de_date1, QStringLiteral("04")},
            {w->Edit_de_date2, QStringLiteral("15")},
        };
        // Each text replaces the whole field as committed input. It must come through the field's
        // input rules unchanged before anything is printed.
        for (const auto& [edit, text] : fields) {
            edit->setFocus();
            edit->selectAll();
            commitText(edit, text); // as typed through an input method
            QCOMPARE(edit->text(), text);
        }
        w->DateTimePicker_1->setDate(QDate(2026, 3, 9));
        // click toggles, so these rows rely on both boxes starting ticked. The time and notice
        // boxes named in the row are ticked the same way.
        if (!date)
            w->CheckBox_Date_1->click();
        if (!sender)
            w->CheckBox_My->click();
        for (const QString& name : {timeBox, noticeBox})
            if (!name.isEmpty())
                w->findChild<QCheckBox*>(name)->click();

        // A Yes is queued for the print question, and run.questions() then shows it was the only
        // question asked.
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        w->Edit_G1->setFocus();
        QTest::keyClick(w->Edit_G1, Qt::Key_F11);
        QCOMPARE(run.questions(), QStringList{QStringLiteral("印刷しますか?")});
        const auto page = mivo::test::pdfWords(pdfDir.filePath(QStringLiteral("slip.pdf")));
        const auto& words = page.words;
        QVERIFY(!words.isEmpty());

        // Places are compared at the dots per inch the PDF destination lays its page out in.
        const int dpi = PdfDestinationPlatform::kDpi;
        const QStringList misses =
            mivo::test::misplacedTexts({page}, fieldTexts(type, date, sender), dpi);
        // Every misplaced text is named in the failure. The loop after it checks the reverse: each
        // text of the full set that this row drops must not be at its place.
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QLatin1Char('\n'))));
        // Left out where the boxes say so: no date, no sender.
        for (const PlacedText& e : fieldTexts(type, true, true))
            if (!fieldTexts(type, date, sender).contains(e))
                QVERIFY2(!mivo::test::misplacedTexts({page}, {e}, dpi).isEmpty(),
                         qPrintable(e.text));

        // Each ticked box prints one ○, so the count over all words must equal the number of boxes
        // ticked. A box wired to two items, or to none, changes the count.
        int marks = 0;
        for (const auto& word : words)
            marks += int(word.text.count(QStringLiteral("○")));
        QCOMPARE(marks, int(!timeBox.isEmpty()) + int(!noticeBox.isEmpty()));
        // Null points stand for no box ticked and are skipped. Every other ○ must be at its place.
        for (const QPoint& mark : {timeMark, noticeMark})
            if (!mark.isNull()) {
                const QString miss = mivo::test::layoutMisplacement(words, QStringLiteral("○"),
                                                                    mark.x(), mark.y(), dpi);
                QVERIFY2(miss.isEmpty(), qPrintable(miss));
            }
    }

    // A code typed without its hyphen, or with a blank for it, prints every digit in its box; the
    // field keeps what was typed.
    void postalCodeTypedWithoutHyphenPrintsEveryDigit_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("ﾕ00712") << 0;
        QTest::newRow("ﾕ00720") << 1;
    }
    // The recipient's code is typed with no hyphen and the sender's with a blank. Both must print
    // as 100-0005 and 530-0001 at their boxes.
    void postalCodeTypedWithoutHyphenPrintsEveryDigit() {
        QFETCH(int, type);
        nextPrinterPlatform() = std::make_unique<PdfDestinationPlatform>(nullptr);
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->ComboBox_SEL->setCurrentIndex(type);
        emit w->ComboBox_SEL->activated(type);
        w->Edit_Zip->setFocus();
        w->Edit_Zip->selectAll();
        QTest::keyClicks(w->Edit_Zip, QStringLiteral("1000005"));
        w->Edit_MyZip->setFocus();
        w->Edit_MyZip->selectAll();
        QTest::keyClicks(w->Edit_MyZip, QStringLiteral("530 0001"));
        // The box is ticked only if it is not already, since click toggles and the sender's boxes
        // must print.
        if (!w->CheckBox_My->isChecked())
            w->CheckBox_My->click();

        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        w->Edit_G1->setFocus();
        QTest::keyClick(w->Edit_G1, Qt::Key_F11);
        QCOMPARE(run.questions(), QStringList{QStringLiteral("印刷しますか?")});
        // After printing, the field still holds the digits as typed.
        QCOMPARE(w->Edit_Zip->text(), QStringLiteral("1000005"));
        const auto page = mivo::test::pdfWords(pdfDir.filePath(QStringLiteral("slip.pdf")));
        const mivo::test::SlipPlaces& at = mivo::test::slipPlaces(type);
        const QStringList misses = mivo::test::misplacedTexts(
            {page},
            at.zipTexts(QStringLiteral("100-0005")) + at.senderZipTexts(QStringLiteral("530-0001")),
            PdfDestinationPlatform::kDpi);
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(SlipWindowTableTest)
#include "slip_window_table_test.moc"
