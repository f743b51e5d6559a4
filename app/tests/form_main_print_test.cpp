// F11 in the entry window: the question, the resolution figures, and the job on a scripted
// printer, including the failures that must leave no job behind.
#include "window_fixture.h"

#include "printer/fake_platform.h"
#include "printer/mv_printers.h"
#include "widgets/fonts.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

using mivo::MessageBox;
using namespace mvprn;

namespace {

// The scripted print system with one printer that the next window starts on.
FakePrinterPlatform* installPrinter(Resolution res, std::optional<std::int16_t> scale) {
    // The platform is handed over to nextPrinterPlatform, so its raw pointer is taken first; the
    // tests use that pointer after the window has printed to read what the fake was sent.
    auto platform = FakePrinterPlatform::withOnePrinter(res, scale);
    FakePrinterPlatform* raw = platform.get();
    nextPrinterPlatform() = std::move(platform);
    return raw;
}

// Keeps only error boxes, with their whole record, so a test can count failures and check their
// text apart from the print question and other questions.
QList<MessageBox::Shown> errors() {
    QList<MessageBox::Shown> out;
    for (const auto& s : MessageBox::shown())
        if (s.kind == MessageBox::Kind::Error)
            out << s;
    return out;
}

} // namespace

class FormMainPrintTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so every window built below already sees the substitutions.
    void initTestCase() { mivo::registerFontSubstitutions(); }

    // Label_dpix and Label_dpiy are preset to figures no printer here gives, so the test can see
    // that answering No skips the measuring step; the focus goes to the first goods line and
    // nothing reaches the fake printer.
    void noPrintsNothingAndGoesToTheGoods() {
        FakePrinterPlatform* fake = installPrinter({600, 600}, std::nullopt);
        StartedWindow s;
        s.w->Label_dpix = QStringLiteral("123");
        s.w->Label_dpiy = QStringLiteral("456");
        s.w->Edit_Zip->setFocus();
        // The script is cleared after the window has started, so the questions checked below are
        // only those that F11 brings up, and the single queued answer is the one F11 uses.
        MessageBox::clearScript();
        MessageBox::queueAnswer(false);
        QTest::keyClick(s.w->Edit_Zip, Qt::Key_F11);
        QCOMPARE(s.questions(), QStringList{QStringLiteral("印刷しますか?")});
        QCOMPARE(s.w->Label_dpix, QStringLiteral("123"));
        QCOMPARE(s.w->Label_dpiy, QStringLiteral("456"));
        QCOMPARE(QApplication::focusWidget(), s.w->Edit_G1);
        QVERIFY(fake->submitted.empty());
    }

    // figure is the resolution shown after measuring. With no scale it is the printer's dpi. With
    // a scale the row expects 360 dpi at scale 50 to show 720, that is 360 × 100 / 50.
    void yesMeasuresAndPrintsOneJob_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("scale"); // -1: the driver has no scale
        QTest::addColumn<QString>("figure");
        QTest::newRow("600 dpi, no scale") << 600 << -1 << QStringLiteral("600");
        QTest::newRow("360 dpi at scale 50") << 360 << 50 << QStringLiteral("720");
    }
    void yesMeasuresAndPrintsOneJob() {
        QFETCH(int, dpi);
        QFETCH(int, scale);
        QFETCH(QString, figure);
        // A negative scale in the table stands for a driver with no scale and becomes nullopt
        // here.
        FakePrinterPlatform* fake = installPrinter(
            {dpi, dpi}, scale < 0 ? std::nullopt : std::optional<std::int16_t>(scale));
        StartedWindow s;
        s.w->Edit_Zip->setText(QStringLiteral("123-4567"));
        s.w->Edit_G2->setFocus();
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        QTest::keyClick(s.w->Edit_G2, Qt::Key_F11);
        QVERIFY(errors().isEmpty());
        QCOMPARE(s.w->Label_dpix, figure);
        QCOMPARE(s.w->Label_dpiy, figure);
        QCOMPARE(int(fake->submitted.size()), 1);
        // Compared exactly, the two trailing spaces included.
        QCOMPARE(fake->submitted[0].title, QStringLiteral("mivo_DUZIDOR  "));
        QCOMPARE(QApplication::focusWidget(), s.w->Edit_G2); // the window is left as it was
        // Printing leaves the recipient fields as they were.
        QCOMPARE(s.w->Edit_Zip->text(), QStringLiteral("123-4567"));
    }

    // Every failure reaches the error box and leaves no job, open or queued.
    void failuresLeaveNoJob_data() {
        // left goes into Label_Prn_Left before printing. measured says whether the resolution was
        // read before the failure, which decides whether Label_dpix shows 600 or keeps its preset
        // 1.
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("measured");
        // A left margin that is not a number fails only after measuring, so Label_dpix already
        // reads 600 when the error box appears.
        QTest::newRow("renderer error")
            << -1 << QStringLiteral("abc") << QStringLiteral("'abc' は有効な整数値ではありません")
            << true;
        // Scale 0 fails before anything is measured, so Label_dpix keeps the preset 1.
        QTest::newRow("scale 0") << 0 << QStringLiteral("0") << QStringLiteral("Division by zero")
                                 << false;
    }
    void failuresLeaveNoJob() {
        QFETCH(int, scale);
        QFETCH(QString, left);
        QFETCH(QString, message);
        QFETCH(bool, measured);
        FakePrinterPlatform* fake = installPrinter(
            {600, 600}, scale < 0 ? std::nullopt : std::optional<std::int16_t>(scale));
        StartedWindow s;
        s.w->Label_Prn_Left->setText(left);
        s.w->Label_dpix = QStringLiteral("1");
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        QTest::keyClick(s.w->Edit_Zip, Qt::Key_F11);
        const auto shown = errors();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(message), qPrintable(shown[0].text));
        QVERIFY(fake->submitted.empty());
        // A null canvas on the shared printer object shows that no job was left open.
        QCOMPARE(SharedMvPrinter().GetCanvas(), nullptr);
        QCOMPARE(s.w->Label_dpix, measured ? QStringLiteral("600") : QStringLiteral("1"));

        // Only when measuring happened is a second slip printed, with margin 0. Exactly one job
        // then reaches the fake, which shows the failed job did not block the next one.
        if (measured) {
            // The aborted job is gone: the next slip prints.
            s.w->Label_Prn_Left->setText(QStringLiteral("0"));
            MessageBox::queueAnswer(true);
            QTest::keyClick(s.w->Edit_Zip, Qt::Key_F11);
            QCOMPARE(int(fake->submitted.size()), 1);
        }
    }

    // A requested day that is no date, or before the slip's date, gets a question first,
    // answered いいえ on Enter: no goes back to the month, yes goes on to the usual question.
    void doubtfulDeliveryDayIsAskedAbout_data() {
        // question is the box expected before the usual print question; empty means the day raises
        // no doubt, so only 印刷しますか? is asked.
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QDate>("slipDate");
        QTest::addColumn<QString>("question");
        QTest::newRow("13月40日")
            << "13"
            << "40" << QDate::currentDate()
            << "配達希望日 13月40日 はありえない日付です。このまま印刷しますか?";
        QTest::newRow("day missing")
            << "12"
            << "" << QDate::currentDate() << "配達希望日の月か日が空です。このまま印刷しますか?";
        // The slip date is fixed so that 6月9日 falls one day before it.
        QTest::newRow("before the slip's date")
            << "6"
            << "9" << QDate(2026, 6, 10)
            << "配達希望日 6月9日 は送り状の日付 (6月10日) より前です。このまま印刷しますか?";
        QTest::newRow("nothing requested") << ""
                                           << "" << QDate::currentDate() << "";
    }
    void doubtfulDeliveryDayIsAskedAbout() {
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QDate, slipDate);
        QFETCH(QString, question);
        FakePrinterPlatform* fake = installPrinter({600, 600}, std::nullopt);
        StartedWindow s;
        s.w->Edit_de_date1->setText(month);
        s.w->Edit_de_date2->setText(day);
        s.w->DateTimePicker_1->setDate(slipDate);
        int printed = 0;
        // Each row runs twice, first answering the doubt No and then Yes; printed counts the jobs
        // expected so far.
        for (const bool goOn : {false, true}) {
            s.w->Edit_Zip->setFocus();
            MessageBox::clearScript();
            // Order matters: the answer to the doubt is used first, then the yes for the print
            // question. With no doubt only the yes is queued.
            if (!question.isEmpty())
                MessageBox::queueAnswer(goOn);
            MessageBox::queueAnswer(true);
            QTest::keyClick(s.w->Edit_Zip, Qt::Key_F11);
            const QList<MessageBox::Shown> shown = MessageBox::shown();
            if (question.isEmpty()) {
                QCOMPARE(s.questions(), QStringList{QStringLiteral("印刷しますか?")});
                QCOMPARE(int(fake->submitted.size()), ++printed);
                continue;
            }
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown[0].text, question);
            QCOMPARE(shown[0].answerOnEnter, MessageBox::Default::No);
            // Answered No, only the doubt box shows; Yes adds the print question as a second box.
            QCOMPARE(shown.size(), goOn ? 2 : 1);
            printed += goOn;
            QCOMPARE(int(fake->submitted.size()), printed);
            // No sends the focus back to the month field.
            if (!goOn)
                QCOMPARE(QApplication::focusWidget(), s.w->Edit_de_date1);
        }
    }

    // A print the server refuses is said once, and F11 asks once, in every kind of field (the
    // date picker's edit sits inside a control that has the key map too).
    void printServerErrorAsksOnce() {
        FakePrinterPlatform* fake = installPrinter({600, 600}, std::nullopt);
        StartedWindow s;
        // The fake now rejects every submission, so submitted stays empty however often F11 is
        // pressed.
        fake->refuseJobs = true;
        // The date picker's inner line edit is taken, since that is where a key press in the
        // picker arrives.
        for (QLineEdit* field :
             {s.w->Edit_Zip, s.w->Edit_G2, s.w->DateTimePicker_1->findChild<QLineEdit*>()}) {
            field->setFocus();
            MessageBox::clearScript();
            MessageBox::queueAnswer(true);
            // A second yes is queued so that, if F11 were handled twice, the second question would
            // be answered too and would show in the count below.
            MessageBox::queueAnswer(true);
            QTest::keyClick(field, Qt::Key_F11);
            QCOMPARE(s.questions().count(QStringLiteral("印刷しますか?")), 1);
            QCOMPARE(errors().size(), 1);
        }
        QVERIFY(fake->submitted.empty());
    }
};

QTEST_MAIN(FormMainPrintTest)
#include "form_main_print_test.moc"
