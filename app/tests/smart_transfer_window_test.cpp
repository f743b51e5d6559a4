// おまかせ転送 in the running window: the recipient's block read out of a whole order mail, the
// memo left as pasted, and the guidance naming what was not found.
#include "window_fixture.h"

#include "app/sjis_text.h"
#include "widgets/fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

namespace {

// The test candidates below take std::string texts, which are converted with toSjis before they go
// in.
std::string sjis(const QString& text) {
    return mivo::toSjis(text);
}

} // namespace

class SmartTransferWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::registerFontSubstitutions(); }

    // The orderer's block comes first in the mail and the recipient's second, yet the fields must
    // come from the 【お届け先】 block. The full-width 〒１０５－００１１ is read as 105-0011, and the address is
    // split at its blank into Add1 and Add2.
    void readsTheRecipientAndNamesWhatIsMissing() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        // This is filled beforehand so the test can tell a cleared telephone from one left over or
        // taken from the orderer's 03-1111-2222.
        w->Edit_tel->setText(QStringLiteral("099-9999-9999"));
        const QString mail = QStringLiteral("【ご注文者】\n"
                                            "お名前：山田 花子 様\n"
                                            "〒150-0001 東京都渋谷区神宮前1-1-1\n"
                                            "電話番号：03-1111-2222\n"
                                            "【お届け先】\n"
                                            "〒１０５－００１１\n"
                                            "東京都港区芝公園4-2-8 芝公園レジデンス1203\n"
                                            "山田 太郎 様 🎁\n");
        w->Memo1->setPlainText(mail);

        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);

        QCOMPARE(w->Edit_Zip->text(), QStringLiteral("105-0011"));
        QCOMPARE(w->Edit_Add1->text(), QStringLiteral("東京都港区芝公園4-2-8"));
        QCOMPARE(w->Edit_Add2->text(), QStringLiteral("芝公園レジデンス1203"));
        // 様 and the 🎁 after it are left out of the name.
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("山田 太郎"));
        // the recipient gave no telephone: the old one is cleared, nothing is taken from the
        // orderer
        QCOMPARE(w->Edit_tel->text(), QString());
        // The guidance has three parts joined by full-width spaces: the missing telephone,
        // candidate 1 of 2 with its heading, and the left-out character as leftOutGuidance words
        // it.
        QCOMPARE(w->Panel_HelpMess->text(),
                 QStringLiteral("おまかせ転送: でんわが見つかりませんでした。入力して下さい　"
                                "候補 1/2「お届け先」から（F8で次の候補）　"
                                "送り状に使えない文字を除いて転送しました: 🎁"));
        // The memo keeps the pasted text, focus moves to the zip field, and no message box was
        // shown.
        QCOMPARE(w->Memo1->toPlainText(), mail);
        QCOMPARE(QApplication::focusWidget(), w->Edit_Zip);
        QVERIFY(run.questions().isEmpty());
    }

    // The date and the goods go into their fields; the time slot into the slip type's set when
    // it offers it, else the guidance names it.
    void deliveryWishFollowsTheSlipTypesTimeSlots() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Memo1->setPlainText(QStringLiteral("お届け先\n〒105-0011 東京都港区芝公園4-2-8\n"
                                              "山田 太郎 様\n03-1234-5678\n"
                                              "品名：りんごジュース 1L×6本\n"
                                              "お届け希望日：12月20日　14-16時\n"));
        // Type 0's set has no 14-16 slot, so no box is ticked for it and the guidance names the
        // slot instead. The window's ComboBox_SELChange is run by hand after the index is set.
        w->ComboBox_SEL->setCurrentIndex(0); // the six-slot set: no 14-16
        w->ComboBox_SELChange();
        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);
        // 12月20日 is split into month 12 and day 20.
        QCOMPARE(w->Edit_de_date1->text(), QStringLiteral("12"));
        QCOMPARE(w->Edit_de_date2->text(), QStringLiteral("20"));
        QCOMPARE(w->Edit_G1->text(), QStringLiteral("りんごジュース 1L×6本"));
        QVERIFY(!w->CheckBox_t3->isChecked());
        QVERIFY(w->Panel_HelpMess->text().contains(
            QStringLiteral("ご希望時間帯「14-16時」はこの送り状にありません")));

        w->ComboBox_SEL->setCurrentIndex(1); // ﾕ00720: the seven-slot set
        w->ComboBox_SELChange();
        // CheckBox_t71, ticked beforehand, must end unticked while CheckBox_t73 is ticked for
        // 14-16.
        w->CheckBox_t71->setChecked(true);
        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);
        QVERIFY(w->CheckBox_t73->isChecked());
        QVERIFY(!w->CheckBox_t71->isChecked());
        // With nothing missing or left out, the guidance is this one sentence alone.
        QCOMPARE(w->Panel_HelpMess->text(),
                 QStringLiteral("おまかせ転送しました。内容を確かめて下さい"));
    }

    // 次の候補 (F8 and its button) puts each recipient read in turn, round to the first; the
    // guidance names which of how many and the heading; the memo marks the lines of the fields
    // in force and keeps its text. A changed memo has no candidates.
    void nextCandidateGoesRoundAndMarksItsLines() {
        // orderReader is replaced by a fixed reading, so the candidates' order, lines and headings
        // are known. The window's stepping is checked apart from how a mail is read.
        StartedWindow run;
        TForm_Main* w = run.w.get();
        // lines are the memo's block numbers, counted from 0, to mark for that candidate. reason
        // is the heading the guidance quotes. The third candidate has none, and its guidance shows
        // no 「」 part.
        const auto candidate = [](const char* zip, const char* name, std::vector<int> lines,
                                  const char* reason) {
            transfer::Candidate c;
            c.fields.zip = zip;
            c.fields.add1 = sjis(QStringLiteral("東京都港区芝公園4-2-8"));
            c.fields.name = sjis(QString::fromUtf8(name));
            c.lines = std::move(lines);
            c.reason = sjis(QString::fromUtf8(reason));
            return c;
        };
        w->orderReader = [&](const std::vector<std::string>&) {
            transfer::OrderReading r;
            r.candidates = {candidate("105-0011", "山田 太郎", {5, 6}, "お届け先"),
                            candidate("150-0001", "山田 花子", {1, 2}, "ご注文者"),
                            candidate("", "返品係", {8}, "")};
            // The reading's fields are the first candidate's, with the telephone reported missing.
            // The first guidance therefore names it alongside 1/3.
            r.fields = r.candidates[0].fields;
            r.missing = {transfer::MissingField::Tel};
            return r;
        };
        // Block 1 is 山田 花子, block 2 its zip, blocks 5 and 6 the recipient's zip and name, and
        // block 8 返品係, matching the candidates' lines.
        const QString memo = QStringLiteral("【ご注文者】\n山田 花子\n〒150-0001\n\n【お届け先】\n"
                                            "〒105-0011 東京都港区芝公園4-2-8\n山田 太郎 様\n\n"
                                            "返品係\n");
        w->Memo1->setPlainText(memo);
        // This collects the block number where each highlighted selection starts, in the order the
        // memo holds them.
        const auto marked = [w] {
            QList<int> out;
            for (const QTextEdit::ExtraSelection& s : w->Memo1->extraSelections())
                out << w->Memo1->document()->findBlock(s.cursor.selectionStart()).blockNumber();
            return out;
        };

        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("山田 太郎"));
        QCOMPARE(w->Panel_HelpMess->text(),
                 QStringLiteral("おまかせ転送: でんわが見つかりませんでした。入力して下さい　"
                                "候補 1/3「お届け先」から（F8で次の候補）"));
        QCOMPARE(marked(), (QList<int>{5, 6}));

        // F8 steps to candidate 2, the button to 3, and F8 again goes round to 1. After the first
        // step the guidance names only the position and the heading.
        const struct Step {
            QString name, zip, guidance;
            QList<int> lines;
        } steps[] = {
            {QStringLiteral("山田 花子"),
             QStringLiteral("150-0001"),
             QStringLiteral("候補 2/3「ご注文者」から"),
             {1, 2}},
            {QStringLiteral("返品係"), QString(), QStringLiteral("候補 3/3"), {8}},
            {QStringLiteral("山田 太郎"),
             QStringLiteral("105-0011"),
             QStringLiteral("候補 1/3「お届け先」から"),
             {5, 6}},
        };
        for (const Step& step : steps) {
            if (&step == &steps[1])
                QTest::mouseClick(w->BitBtn_NextCandidate, Qt::LeftButton);
            else
                QTest::keyClick(w->Edit_Add1, Qt::Key_F8);
            QCOMPARE(w->Edit_Custo1->text(), step.name);
            // Candidate 3's zip is empty and Edit_Zip must be too. A stepped-to candidate's empty
            // field empties the window's field rather than keeping the last one.
            QCOMPARE(w->Edit_Zip->text(), step.zip);
            QCOMPARE(w->Edit_Add1->text(), QStringLiteral("東京都港区芝公園4-2-8"));
            QCOMPARE(w->Panel_HelpMess->text(), step.guidance);
            QCOMPARE(marked(), step.lines);
        }
        // Marking lines leaves the memo's text as it was.
        QCOMPARE(w->Memo1->toPlainText(), memo);

        // Any change to the memo drops the marks and the candidates. F8 then only says there are
        // none, and the fields stay on the last candidate shown.
        w->Memo1->appendPlainText(QStringLiteral("追記"));
        QCOMPARE(marked(), QList<int>());
        QTest::keyClick(w->Edit_Zip, Qt::Key_F8);
        QCOMPARE(w->Panel_HelpMess->text(), QStringLiteral("ほかの候補はありません"));
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("山田 太郎"));
    }

    // The same on a text the reader is given: the orderer's block is the second candidate.
    void nextCandidateOfARealText() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        // Here the window's own reader reads the text. The 【お届け先】 block is the first candidate
        // though it comes second, and F8 brings the orderer's name, address and telephone with its
        // heading.
        w->Memo1->setPlainText(QStringLiteral("【ご注文者】\n山田 花子\n"
                                              "〒150-0001 東京都渋谷区神宮前1-1-1\n03-1111-2222\n"
                                              "\n【お届け先】\n山田 太郎 様\n"
                                              "〒105-0011 東京都港区芝公園4-2-8\n03-3333-4444\n"));
        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("山田 太郎"));
        QVERIFY(!w->Memo1->extraSelections().isEmpty());
        QTest::keyClick(w->Edit_Zip, Qt::Key_F8);
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("山田 花子"));
        QCOMPARE(w->Edit_Add1->text(), QStringLiteral("東京都渋谷区神宮前1-1-1"));
        QCOMPARE(w->Edit_tel->text(), QStringLiteral("03-1111-2222"));
        QCOMPARE(w->Panel_HelpMess->text(), QStringLiteral("候補 2/2「ご注文者」から"));
    }

    // The next order's text names no day, slot or notice: the first order's are emptied and the
    // guidance says so; goods it does not name stay and are named, goods it names replace all
    // three lines.
    void theOrdersFieldsFollowTheNextText() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        // The seven-slot set offers 14-16, so the first text ticks CheckBox_t73, and お届け通知：必要
        // ticks CheckBox_n1.
        w->ComboBox_SEL->setCurrentIndex(1); // ﾕ00720: the seven-slot set
        w->ComboBox_SELChange();
        w->Memo1->setPlainText(QStringLiteral("お届け先\n〒105-0011 東京都港区芝公園4-2-8\n"
                                              "山田 太郎 様\n03-1234-5678\n"
                                              "品名：りんごジュース 1L×6本\n"
                                              "お届け希望日：12月20日　14-16時\n"
                                              "お届け通知：必要\n"));
        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);
        QCOMPARE(w->Edit_de_date1->text(), QStringLiteral("12"));
        QVERIFY(w->CheckBox_t73->isChecked());
        QVERIFY(w->CheckBox_n1->isChecked());
        // This goods line is typed by hand, to see whether the next text keeps or replaces it.
        w->Edit_G2->setText(QStringLiteral("のし"));

        // The second text has recipient lines only: no goods, day, slot or notice.
        w->Memo1->setPlainText(QStringLiteral("お届け先\n〒530-0001 大阪府大阪市北区梅田1-1\n"
                                              "鈴木 一郎 様\n06-1111-2222\n"));
        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("鈴木 一郎"));
        // The day fields are emptied and every time and notice box is unticked. The goods stay,
        // and the guidance says both.
        QCOMPARE(w->Edit_de_date1->text(), QString());
        QCOMPARE(w->Edit_de_date2->text(), QString());
        for (QCheckBox* box : w->findChildren<QCheckBox*>())
            if (box->objectName().startsWith(QStringLiteral("CheckBox_t")) ||
                box->objectName().startsWith(QStringLiteral("CheckBox_n")))
                QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QCOMPARE(w->Edit_G1->text(), QStringLiteral("りんごジュース 1L×6本"));
        QCOMPARE(w->Panel_HelpMess->text(),
                 QStringLiteral("おまかせ転送しました。内容を確かめて下さい　"
                                "配達希望日・時間帯・お届け通知の記載はありません　"
                                "品名は前の送り状のままです"));

        // Naming goods replaces all three lines, so the hand-typed のし in Edit_G2 goes. 不要 ticks
        // CheckBox_n2 and leaves n1 unticked.
        w->Memo1->setPlainText(w->Memo1->toPlainText() + QStringLiteral("品名：干し柿\n"
                                                                        "お届け通知：不要\n"));
        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);
        QCOMPARE(w->Edit_G1->text(), QStringLiteral("干し柿"));
        QCOMPARE(w->Edit_G2->text(), QString());
        QVERIFY(w->CheckBox_n2->isChecked() && !w->CheckBox_n1->isChecked());
        QCOMPARE(w->Panel_HelpMess->text(),
                 QStringLiteral("おまかせ転送しました。内容を確かめて下さい"));
    }

    // 次の送り状 (its button and F10) empties the recipient and the order's fields after one
    // question; the sender, the slip date and the slip type stay.
    void nextSlipEmptiesTheOrderAfterOneQuestion() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        const QDate date(2026, 12, 1);
        // This fills every field the question names, plus the sender and the slip date, which must
        // survive.
        const auto fill = [&] {
            for (QLineEdit* e : {w->Edit_Zip, w->Edit_Add1, w->Edit_Add2, w->Edit_Custo1,
                                 w->Edit_tel, w->Edit_G1, w->Edit_G2, w->Edit_G3})
                e->setText(QStringLiteral("1"));
            w->Edit_de_date1->setText(QStringLiteral("12"));
            w->Edit_de_date2->setText(QStringLiteral("24"));
            w->CheckBox_t2->setChecked(true);
            w->CheckBox_n1->setChecked(true);
            w->Edit_My->setText(QStringLiteral("送り主"));
            w->DateTimePicker_1->setDate(date);
        };
        fill();
        const int slipType = w->ComboBox_SEL->currentIndex();
        w->Edit_G2->setFocus();
        mivo::MessageBox::clearScript();
        // With no answer queued, nothing is emptied. The question must name what would be cleared
        // and make Yes the answer on Enter.
        QTest::mouseClick(w->BitBtn_NextSlip, Qt::LeftButton); // answered No
        QCOMPARE(run.questions(),
                 QStringList{QStringLiteral(
                     "お届け先と品名・配達希望日・時間帯・お届け通知をクリアしますか?")});
        QCOMPARE(mivo::MessageBox::shown().front().answerOnEnter, mivo::MessageBox::Default::Yes);
        QCOMPARE(w->Edit_G1->text(), QStringLiteral("1"));
        QVERIFY(w->CheckBox_t2->isChecked());

        // A Yes is queued, and F10 from Edit_G2 must do what the button does.
        mivo::MessageBox::queueAnswer(true);
        QTest::keyClick(w->Edit_G2, Qt::Key_F10);
        for (QLineEdit* e :
             {w->Edit_Zip, w->Edit_Add1, w->Edit_Add2, w->Edit_Custo1, w->Edit_tel, w->Edit_G1,
              w->Edit_G2, w->Edit_G3, w->Edit_de_date1, w->Edit_de_date2})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QVERIFY(!w->CheckBox_t2->isChecked() && !w->CheckBox_n1->isChecked());
        // The sender, slip date and slip type stay, and focus goes to the zip field for the next
        // recipient.
        QCOMPARE(w->Edit_My->text(), QStringLiteral("送り主"));
        QCOMPARE(w->DateTimePicker_1->date(), date);
        QCOMPARE(w->ComboBox_SEL->currentIndex(), slipType);
        QCOMPARE(QApplication::focusWidget(), w->Edit_Zip);
    }

    void withoutUsableTextTheFieldsStay() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Edit_Custo1->setText(QStringLiteral("前の人"));
        // Blank lines and a link only count as no usable text. A message box says so, and the name
        // typed before stays.
        w->Memo1->setPlainText(QStringLiteral("\n  \nhttps://example.jp/\n"));
        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);
        QCOMPARE(run.questions(), QStringList{QStringLiteral("転送テキストがありません")});
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("前の人"));
    }
};

QTEST_MAIN(SmartTransferWindowTest)
#include "smart_transfer_window_test.moc"
