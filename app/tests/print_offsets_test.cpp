// The print offsets as the entry window and its adjustment dialog handle them together.
#include "window_fixture.h"

#include "app/sjis_text.h"
#include "platform/profile_file.h"
#include "printer/form_slip97yprn.h"
#include "widgets/mv_num_edit.h"

#include "slip/canvas.h"
#include "slip/renderer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Where the renderer puts each text.
struct Placed {
    int x, y;
    std::string text;
};
// Ignores every font and brush setting and keeps only the textOut calls, in call order, so that
// two renders of the same entry can be compared entry by entry.
class RecordingCanvas : public slip::Canvas {
public:
    std::vector<Placed> texts;
    void setFontFace(const std::string&) override {}
    void setFontSize(int) override {}
    void setFontColor(slip::Rgb) override {}
    void setFontStyle(slip::FontStyles) override {}
    void setBrushColor(slip::Rgb) override {}
    // The bytes are copied because a string_view need not outlive the call that passed it.
    void textOut(int x, int y, std::string_view sjis) override {
        texts.push_back({x, y, std::string(sjis)});
    }
};

// Draws the window's current slip entry with the Mv_d97_Dot layout onto a fresh recording canvas
// and returns where each text went; rendering before and after an offset change shows the offset
// as the difference.
std::vector<Placed> render(const TForm_Main& w) {
    RecordingCanvas canvas;
    slip::Mv_d97_Dot().SLIP97_Prn(w.slipEntry(), canvas);
    return canvas.texts;
}

// setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice, so the
// signal is emitted by hand to run the window's slip-type change as a click in the list would.
void selectSlipType(TForm_Main& w, int index) {
    w.ComboBox_SEL->setCurrentIndex(index);
    emit w.ComboBox_SEL->activated(index);
}

} // namespace

class PrintOffsetsTest : public QObject {
    Q_OBJECT
private slots:
    void adjustButtonOpensTheDialogModallyAndRegisters() {
        StartedWindow run;
        TForm_Main& w = *run.w;
        w.Label_Prn_Top->setText(QStringLiteral("-12"));
        w.Label_Prn_Left->setText(QString());
        const QString slipType = w.ComboBox_SEL->currentText();

        bool modal = false;
        QString title, shownTop;
        // The zero-delay timer fires only once the event loop runs, which first happens inside the
        // modal dialog that the click below opens, so the lambda finds the dialog as the active
        // modal widget and drives it from within.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TForm_SLIP97YPrn*>(QApplication::activeModalWidget());
            QVERIFY(d);
            modal = d == w.Form_SLIP97YPrn;
            title = d->windowTitle();
            shownTop = d->MvNumEdit_TOP->Text();
            // The test expects 25 afterwards, not -1225, so the typed digits take the place of the
            // shown -12.
            QTest::keyClicks(d->MvNumEdit_TOP, QStringLiteral("25"));
            // Answers Yes to the question that BitBtn_MRGN asks before it registers.
            mivo::MessageBox::queueAnswer(true);
            d->BitBtn_MRGN->click();
        });
        w.BitBtn_PrnSet2->click();
        QVERIFY(modal);
        QCOMPARE(title, QStringLiteral("印字位置調整"));
        QCOMPARE(shownTop, QStringLiteral("-12"));
        QCOMPARE(w.Label_Prn_Top->text(), QStringLiteral("25"));
        QVERIFY(!w.Form_SLIP97YPrn->isVisible());
        // The section is the slip type's name in Shift JIS; the emptied left offset is written as
        // an empty value, not as 0.
        const QByteArray ini = run.file(QStringLiteral("mivo_a500.ini"));
        const std::string section = mivo::toSjis(slipType);
        QVERIFY(!section.empty());
        QCOMPARE(mivo::ProfileFile::lookup(ini.toStdString(), section, "mvPrn_Top"), "25");
        QCOMPARE(mivo::ProfileFile::lookup(ini.toStdString(), section, "mvPrn_Left"), "");
    }

    void nextPrintUsesTheNewOffsetsAndTheSlipTypeKeepsThem() {
        StartedWindow run;
        TForm_Main& w = *run.w;
        // 160 dots per inch: one layout unit is one dot, so the offsets show as they are.
        w.Label_dpix = w.Label_dpiy = QStringLiteral("160");
        w.Edit_Zip->setText(QStringLiteral("123-4567"));
        w.Edit_Custo1->setText(QStringLiteral("山田"));
        QCOMPARE(w.Label_Prn_Top->text(), QStringLiteral("0"));
        // Rendered with both offsets at 0, as checked just above, as the baseline for the loop
        // below.
        const auto before = render(w);
        QVERIFY(!before.empty());

        QTimer::singleShot(0, [&] {
            auto* d = w.Form_SLIP97YPrn;
            QTest::keyClicks(d->MvNumEdit_TOP, QStringLiteral("25"));
            QTest::keyClick(d->MvNumEdit_TOP, Qt::Key_Return);
            // The expected -7 shows that the numeric edit takes a trailing minus as the sign.
            QTest::keyClicks(d->MvNumEdit_LEFT, QStringLiteral("7-"));
            mivo::MessageBox::queueAnswer(true);
            d->BitBtn_MRGN->click();
        });
        w.BitBtn_PrnSet2->click();
        QCOMPARE(w.Label_Prn_Left->text(), QStringLiteral("-7"));

        const auto after = render(w);
        QCOMPARE(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].text, before[i].text);
            // With one unit per dot, a left offset of -7 moves every text 7 dots left and a top
            // offset of 25 moves it 25 dots down; the texts and their order do not change.
            QCOMPARE(after[i].x, before[i].x - 7);
            QCOMPARE(after[i].y, before[i].y + 25);
        }

        // Another slip type has its own offsets; coming back reads the file again.
        const int first = w.ComboBox_SEL->currentIndex();
        // Needs at least two slip types in the list.
        const int other = first == 0 ? 1 : 0;
        const std::string section = mivo::toSjis(w.ComboBox_SEL->currentText());
        selectSlipType(w, other);
        QCOMPARE(w.Label_Prn_Top->text(), QStringLiteral("0"));
        // Writes 33 straight into the file under the first type's section; seeing 33 after the
        // switch back proves the offsets are read from the file on each selection, while the left
        // value -7 registered earlier stays.
        mivo::ProfileFile(run.dir.filePath(QStringLiteral("mivo_a500.ini")).toStdString())
            .writeString(section, "mvPrn_Top", "33");
        selectSlipType(w, first);
        QCOMPARE(w.Label_Prn_Top->text(), QStringLiteral("33"));
        QCOMPARE(w.Label_Prn_Left->text(), QStringLiteral("-7"));
    }

    // "位置合わせ用紙を印刷" asks first, as F11 does: No prints nothing, a refused job ends in
    // the error box over the dialog with nothing delivered, Yes prints one page as F11's job.
    void calibrationSheetAsksFirstAndReportsAFailure() {
        auto platform = std::make_unique<mvprn::FakePrinterPlatform>();
        platform->list = {mvprn::FakePrinter::standard(QStringLiteral("P1"))};
        mvprn::FakePrinterPlatform* fake = platform.get();
        nextPrinterPlatform() = std::move(platform);
        StartedWindow run;
        TForm_SLIP97YPrn& d = *run.w->Form_SLIP97YPrn;
        d.show();
        d.BitBtn_MM->click();
        const QString question = QStringLiteral("位置合わせ用紙を印刷しますか?");
        using Kind = mivo::MessageBox::Kind;
        // A reference to the message box log; clearScript empties it, so each size check below
        // counts only the boxes of its own step.
        const auto& shown = mivo::MessageBox::shown();

        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(false);
        d.BitBtn_Sheet->click();
        // No to the question: that box alone, and no job reaches the printer.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, question);
        QVERIFY(fake->submitted.empty());

        fake->refuseJobs = true;
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        d.BitBtn_Sheet->click();
        // A refused job shows the question and then an error box, submits nothing and leaves the
        // dialog open.
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[1].kind == Kind::Error);
        QVERIFY(fake->submitted.empty());
        QVERIFY(d.isVisible());

        fake->refuseJobs = false;
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        d.BitBtn_Sheet->click();
        // Yes with jobs accepted: only the question is shown and exactly one job is delivered,
        // under the title that F11's job uses.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(fake->submitted.size(), std::size_t{1});
        QCOMPARE(fake->submitted[0].title, QStringLiteral("mivo_DUZIDOR  "));
        d.hide();
    }
};

QTEST_MAIN(PrintOffsetsTest)
#include "print_offsets_test.moc"
