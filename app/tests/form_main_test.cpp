// The entry window driven by keys, input-method commits and pastes, as a user drives it.
#include "window_fixture.h"

#include "widgets/fonts.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGroupBox>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QToolButton>

namespace {

// Finds a control by object name anywhere under the window. A missing name stops the whole run
// with qFatal, so a renamed control is reported at once rather than as a null dereference later.
QWidget* child(TForm_Main* w, const QString& name) {
    auto* c = w->findChild<QWidget*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

// n copies of one character, U+3042 by default, which the byte limits count as two bytes each:
// fullWidth(20) is 40 bytes.
QString fullWidth(int n, QChar c = QChar(0x3042)) {
    return QString(n, c);
}

} // namespace

// Installed as a QDesktopServices URL handler. The handler's open slot is called by name, so it
// must stay a slot with this signature; it records each URL in the order it arrives.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class FormMainTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::registerFontSubstitutions(); }

    // Each row starts in the control named from, presses key with modifiers, and expects the focus
    // to land in lands or in a child of it; question is the one box expected, empty for none.
    void keyMap_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("lands");
        QTest::addColumn<QString>("question");
        // Stored as int because the key and modifier columns are int.
        const int none = Qt::NoModifier;
        QTest::newRow("Enter in zip") << "Edit_Zip" << int(Qt::Key_Return) << none << "Edit_Add1"
                                      << "";
        QTest::newRow("Up in zip stays") << "Edit_Zip" << int(Qt::Key_Up) << none << "Edit_Zip"
                                         << "";
        QTest::newRow("Enter in tel jumps to goods")
            << "Edit_tel" << int(Qt::Key_Return) << none << "Edit_G1"
            << "";
        QTest::newRow("Up in tel") << "Edit_tel" << int(Qt::Key_Up) << none << "Edit_Custo1"
                                   << "";
        QTest::newRow("Up in goods 1") << "Edit_G1" << int(Qt::Key_Up) << none << "Edit_de_date2"
                                       << "";
        QTest::newRow("Enter in goods 2") << "Edit_G2" << int(Qt::Key_Enter) << none << "Edit_G3"
                                          << "";
        QTest::newRow("Shift+Enter acts as Enter")
            << "Edit_Add1" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "Edit_Add2"
            << "";
        QTest::newRow("Enter in date")
            << "DateTimePicker_1" << int(Qt::Key_Return) << none << "Edit_de_date1"
            << "";
        // With the starting slip type the time-slot sets after the goods are hidden, so Enter
        // passes over them to the slip list.
        QTest::newRow("Enter in last goods skips the hidden set")
            << "Edit_G3" << int(Qt::Key_Return) << none << "ComboBox_SEL"
            << "";
        QTest::newRow("Enter in sender tel")
            << "Edit_MyTEL" << int(Qt::Key_Return) << none << "BitBtn_My"
            << "";
        QTest::newRow("Up in sender zip")
            << "Edit_MyZip" << int(Qt::Key_Up) << none << "CheckBox_My"
            << "";
        // The question answered No sends the focus to the first goods line.
        QTest::newRow("F11 prints from any field")
            << "Edit_Custo1" << int(Qt::Key_F11) << none << "Edit_G1"
            << "印刷しますか?";
        QTest::newRow("F11 in zip") << "Edit_Zip" << int(Qt::Key_F11) << none << "Edit_G1"
                                    << "印刷しますか?";
        // F11 in the memo and in the slip list is not taken as print.
        QTest::newRow("F11 in memo does nothing") << "Memo1" << int(Qt::Key_F11) << none << "Memo1"
                                                  << "";
        QTest::newRow("F11 in slip list does nothing")
            << "ComboBox_SEL" << int(Qt::Key_F11) << none << "ComboBox_SEL"
            << "";
        // No answer is queued, so the quit question is answered No and the focus returns to the
        // zip field.
        QTest::newRow("F2 asks, No returns to zip")
            << "Edit_de_date1" << int(Qt::Key_F2) << none << "Edit_Zip"
            << "終了しますか?";
        QTest::newRow("F7 does nothing") << "Edit_G1" << int(Qt::Key_F7) << none << "Edit_G1"
                                         << "";
    }
    void keyMap() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, lands);
        QFETCH(QString, question);
        StartedWindow run;
        QWidget* start = child(run.w.get(), from);
        // QTRY_VERIFY then waits for the focus to arrive through the event loop before the key is
        // sent.
        start->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(start->hasFocus());
        mivo::MessageBox::clearScript();
        // Sent to whatever has the focus, which for the date picker is its inner edit rather than
        // the picker.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        // Matching on the parent covers composite controls such as the date picker, whose inner
        // edit holds the focus.
        QCOMPARE(QApplication::focusWidget() == child(run.w.get(), lands) ||
                     QApplication::focusWidget()->parentWidget() == child(run.w.get(), lands),
                 true);
        QCOMPARE(run.questions(), question.isEmpty() ? QStringList() : QStringList{question});
        // No key in the table closes the window; F2 answered No keeps it open.
        QVERIFY(run.w->isVisible());
    }

    void focusOrderWrapsAndSkips() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        // Tab from the last control wraps round to the zip field, and Backtab wraps back again.
        w->BitBtn_My->setFocus();
        QTest::keyClick(w->BitBtn_My, Qt::Key_Tab);
        QVERIFY(w->Edit_Zip->hasFocus());
        QTest::keyClick(w->Edit_Zip, Qt::Key_Backtab);
        QVERIFY(w->BitBtn_My->hasFocus());

        // A disabled field is passed over by Enter, so the zip field goes straight to Add2.
        w->Edit_Add1->setEnabled(false);
        w->Edit_Zip->setFocus();
        QTest::keyClick(w->Edit_Zip, Qt::Key_Return);
        QVERIFY(w->Edit_Add2->hasFocus());

        // The seven-slot set shown by its slip type takes its place after the goods.
        w->ComboBox_SEL->setCurrentIndex(1);
        // Called directly after the index is set, so the shown time-slot set follows the new slip
        // type.
        w->ComboBox_SELChange();
        w->Edit_G3->setFocus();
        QTest::keyClick(w->Edit_G3, Qt::Key_Return);
        QVERIFY(w->CheckBox_t71->hasFocus());
        // Up from the day goes back to the month.
        w->Edit_de_date2->setFocus();
        QTest::keyClick(w->Edit_de_date2, Qt::Key_Up);
        QVERIFY(w->Edit_de_date1->hasFocus());

        // The memo's panel lies between the lower panel and the sender panel.
        w->Memo1->setFocus();
        QTest::keyClick(w->Memo1, Qt::Key_Tab);
        QVERIFY(w->PageControl_My->hasFocus());
        w->Memo1->setFocus();
        QTest::keyClick(w->Memo1, Qt::Key_Backtab);
        QVERIFY(w->BitBtn_SendMail->hasFocus());
    }

    // Each field's own guidance line, shown in Panel_HelpMess when it takes the focus.
    void guidanceOnEntry_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("zip") << "Edit_Zip"
                             << "お届け先の郵便番号を入力して下さい";
        QTest::newRow("add1") << "Edit_Add1"
                              << "お届け先のおところ①を入力して下さい";
        QTest::newRow("add2") << "Edit_Add2"
                              << "お届け先のおところ②を入力して下さい";
        QTest::newRow("name") << "Edit_Custo1"
                              << "お届け先のおなまえを入力して下さい";
        QTest::newRow("tel") << "Edit_tel"
                             << "お届け先のでんわを入力して下さい";
        QTest::newRow("goods 3") << "Edit_G3"
                                 << "品名を入力して下さい";
        QTest::newRow("sender zip") << "Edit_MyZip"
                                    << "ご依頼主の郵便番号を入力して下さい";
        QTest::newRow("sender add1") << "Edit_MyADD1"
                                     << "ご依頼主のおところ①を入力して下さい";
        QTest::newRow("sender add2") << "Edit_MyADD2"
                                     << "ご依頼主のおところ②を入力して下さい";
        QTest::newRow("sender name") << "Edit_My"
                                     << "ご依頼主のおなまえを入力して下さい";
        QTest::newRow("sender tel") << "Edit_MyTEL"
                                    << "ご依頼主のでんわを入力して下さい";
    }
    void guidanceOnEntry() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        StartedWindow run;
        // The window starts with the zip field's guidance.
        QCOMPARE(run.w->Panel_HelpMess->text(),
                 QStringLiteral("お届け先の郵便番号を入力して下さい"));
        auto* edit = static_cast<QLineEdit*>(child(run.w.get(), field));
        // Text with the cursor at 0 sets up the check that entering puts the cursor at the end
        // (position 2) without selecting anything.
        edit->setText(QStringLiteral("12"));
        edit->setCursorPosition(0);
        run.w->Edit_G1->setFocus();
        // The panel is emptied first, so the check shows the line is written anew on entry and not
        // left over.
        run.w->Panel_HelpMess->clear();
        // Tab entry would select the whole text in a plain line edit.
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(run.w->Panel_HelpMess->text(), text);
        QCOMPARE(edit->cursorPosition(), 2);
        QVERIFY(!edit->hasSelectedText());
    }

    // Date fields, check boxes and the picker set no guidance of their own, so the zip field's
    // line from start stays in place.
    void guidanceStaysForDatesAndBoxes() {
        StartedWindow run;
        for (QWidget* w : std::initializer_list<QWidget*>{run.w->Edit_de_date1, run.w->CheckBox_n1,
                                                          run.w->DateTimePicker_1}) {
            w->setFocus(Qt::TabFocusReason);
            QCOMPARE(run.w->Panel_HelpMess->text(),
                     QStringLiteral("お届け先の郵便番号を入力して下さい"));
        }
    }

    void addressWarningAt41Bytes() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        const QString warning =
            QStringLiteral("警告:おところ①の文字数が多すぎます。　おところ②へ分割してください");
        w->Edit_Add1->setText(fullWidth(20)); // 40 bytes
        w->Edit_Add1->setFocus(Qt::TabFocusReason);
        QCOMPARE(w->Label_Warning->text(), QString());
        commitText(w->Edit_Add1, QStringLiteral("a")); // 41 bytes, but typing is no entry
        QCOMPARE(w->Label_Warning->text(), QString());
        // The length is judged once the focus moves on: at 41 bytes the warning appears.
        w->Edit_Add2->setFocus(Qt::TabFocusReason);
        QCOMPARE(w->Label_Warning->text(), warning);
        // Forty half-width characters are 40 bytes, within the limit, so entering again clears the
        // warning.
        w->Edit_Add1->setText(QString(40, QLatin1Char('x')));
        w->Edit_Add1->setFocus(Qt::TabFocusReason);
        QCOMPARE(w->Label_Warning->text(), QString());
    }

    // before is set first, then input arrives as a committed input-method string or as a paste,
    // and after is what the field keeps.
    void byteLimits_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("after");
        // k is half-width katakana, one byte; a is two bytes.
        const QString a = QStringLiteral("あ"), k = QStringLiteral("ｱ");
        // 41 full-width characters are 82 bytes; the name keeps 40 of them, 80 bytes.
        QTest::newRow("name 41 full-width keeps 40")
            << "Edit_Custo1"
            << "" << fullWidth(41) << false << fullWidth(40);
        // 39 full-width characters plus 'a' make 79 bytes; one more two-byte character would make
        // 81, so it is refused whole.
        QTest::newRow("name at 79 bytes refuses a full-width char")
            << "Edit_Custo1" << fullWidth(39) + QLatin1Char('a') << a << false
            << fullWidth(39) + QLatin1Char('a');
        // 10 one-byte kana plus 7 two-byte characters make 24 bytes; the eighth would make 26, so
        // the goods line keeps 7.
        QTest::newRow("goods mixed half-width katakana")
            << "Edit_G1"
            << "" << k.repeated(10) + a.repeated(8) << true << k.repeated(10) + a.repeated(7);
        // 23 bytes plus a two-byte character would be 25, so the character is dropped rather than
        // split.
        QTest::newRow("goods never cut inside a char")
            << "Edit_G2" << QString(23, QLatin1Char('x')) << a << true
            << QString(23, QLatin1Char('x'));
        // Full-width digits are two bytes each, so 8 bytes hold four of the five.
        QTest::newRow("sender zip 8 bytes")
            << "Edit_MyZip"
            << "" << QStringLiteral("１２３４５") << true << QStringLiteral("１２３４");
        // The day takes 2 bytes, so a pasted 123 is cut to 12.
        QTest::newRow("day 2 bytes on paste") << "Edit_de_date2"
                                              << ""
                                              << "123" << true << "12";
        // Full-width digits and dash are turned half-width, and the limit is applied to the
        // converted text, so none of the pasted characters is lost.
        QTest::newRow("zip measured half-width")
            << "Edit_Zip"
            << "" << QStringLiteral("〒１２３－４５６７") << true << QStringLiteral("〒123-4567");
        QTest::newRow("address has no limit") << "Edit_Add2"
                                              << "" << fullWidth(300) << true << fullWidth(300);
    }
    void byteLimits() {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, input);
        QFETCH(bool, paste);
        QFETCH(QString, after);
        StartedWindow run;
        auto* edit = static_cast<QLineEdit*>(child(run.w.get(), field));
        edit->setFocus();
        edit->setText(before);
        if (paste) {
            QApplication::clipboard()->setText(input);
            edit->paste();
        } else {
            // Rows that are not pastes go in as an input-method commit.
            commitText(edit, input);
        }
        QCOMPARE(edit->text(), after);
    }

    void unencodableCharacterRefused() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Edit_Add1->setFocus();
        w->Edit_Add1->setText(QStringLiteral("東京"));
        // é cannot be encoded for the slip, so the whole commit is refused and the guidance names
        // its code point.
        commitText(w->Edit_Add1, QStringLiteral("é"));
        QCOMPARE(w->Edit_Add1->text(), QStringLiteral("東京"));
        QVERIFY(w->Panel_HelpMess->text().contains(QStringLiteral("U+00E9")));

        // A paste holding one character that cannot be encoded is refused entirely, the encodable
        // 品物 before it included.
        QApplication::clipboard()->setText(QStringLiteral("品物") +
                                           QString::fromUcs4(U"\U0001F600"));
        w->Edit_G1->setFocus();
        w->Edit_G1->paste();
        QCOMPARE(w->Edit_G1->text(), QString());
        QVERIFY(w->Panel_HelpMess->text().contains(QStringLiteral("U+1F600")));
        // Look-alikes that other encoders produce are kept.
        commitText(w->Edit_G1, QStringLiteral("〜−"));
        QCOMPARE(w->Edit_G1->text(), QStringLiteral("〜−"));
        // Refusals go to the guidance line only; no message box is raised.
        QVERIFY(run.questions().isEmpty());
    }

    void zipAndTelHeldHalfWidth() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        QApplication::clipboard()->setText(QStringLiteral("１２３－４５６７"));
        w->Edit_Zip->setFocus();
        w->Edit_Zip->paste();
        QCOMPARE(w->Edit_Zip->text(), QStringLiteral("123-4567"));
        // After conversion the cursor sits at the end of the 8 converted characters.
        QCOMPARE(w->Edit_Zip->cursorPosition(), 8);
        // setText converts as well, not only typed or pasted input.
        w->Edit_tel->setText(QStringLiteral("０３（１２３４）５６７８"));
        QCOMPARE(w->Edit_tel->text(), QStringLiteral("03(1234)5678"));
        w->Edit_Add1->setText(QStringLiteral("１丁目"));
        QCOMPARE(w->Edit_Add1->text(), QStringLiteral("１丁目")); // other fields keep their form
    }

    void singleChoiceSets() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        // The t boxes act as one choice: checking t2 unchecks t1, and clicking the checked box
        // again leaves none checked.
        QTest::mouseClick(w->CheckBox_t1, Qt::LeftButton);
        QTest::mouseClick(w->CheckBox_t2, Qt::LeftButton);
        QVERIFY(!w->CheckBox_t1->isChecked());
        QVERIFY(w->CheckBox_t2->isChecked());
        QTest::mouseClick(w->CheckBox_t2, Qt::LeftButton);
        for (QCheckBox* c :
             w->findChildren<QCheckBox*>(QRegularExpression(QStringLiteral("^CheckBox_t"))))
            QVERIFY(!c->isChecked());

        // setChecked follows the same rule, so t77 clears t71 within the seven-slot set.
        w->CheckBox_t71->setChecked(true);
        w->CheckBox_t77->setChecked(true);
        QVERIFY(!w->CheckBox_t71->isChecked());
        w->CheckBox_t3->setChecked(true);
        QVERIFY(w->CheckBox_t77->isChecked()); // the sets are independent

        // n1 and n2 form a choice of their own, and unchecking the checked one leaves both clear.
        QTest::mouseClick(w->CheckBox_n1, Qt::LeftButton);
        QTest::mouseClick(w->CheckBox_n2, Qt::LeftButton);
        QVERIFY(!w->CheckBox_n1->isChecked() && w->CheckBox_n2->isChecked());
        QTest::mouseClick(w->CheckBox_n1, Qt::LeftButton);
        QVERIFY(w->CheckBox_n1->isChecked() && !w->CheckBox_n2->isChecked());
        w->CheckBox_n1->setChecked(false);
        QVERIFY(!w->CheckBox_n1->isChecked() && !w->CheckBox_n2->isChecked());
    }

    void recipientClear() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        // Fills the recipient fields plus a goods line and the sender zip; the last two must
        // survive a clear.
        auto fill = [&] {
            for (QLineEdit* e : {w->Edit_Zip, w->Edit_Add1, w->Edit_Add2, w->Edit_Custo1,
                                 w->Edit_tel, w->Edit_G1, w->Edit_MyZip})
                e->setText(QStringLiteral("1"));
            w->Label_Warning->setText(QStringLiteral("警告"));
        };
        fill();
        w->Edit_Custo1->setFocus();
        mivo::MessageBox::clearScript();
        QTest::mouseClick(w->BitBtn_CLS, Qt::LeftButton); // answered No
        QCOMPARE(run.questions(), QStringList{QStringLiteral("お届け先をクリアますか?")});
        QCOMPARE(w->Edit_Add1->text(), QStringLiteral("1"));
        QCOMPARE(w->Label_Warning->text(), QStringLiteral("警告"));

        // Yes empties only the five recipient fields and the warning; the focus stays in the name
        // field, where it was.
        mivo::MessageBox::queueAnswer(true);
        QTest::mouseClick(w->BitBtn_CLS, Qt::LeftButton);
        for (QLineEdit* e : {w->Edit_Zip, w->Edit_Add1, w->Edit_Add2, w->Edit_Custo1, w->Edit_tel})
            QCOMPARE(e->text(), QString());
        QCOMPARE(w->Label_Warning->text(), QString());
        QCOMPARE(w->Edit_G1->text(), QStringLiteral("1"));
        QCOMPARE(w->Edit_MyZip->text(), QStringLiteral("1"));
        QVERIFY(w->Edit_Custo1->hasFocus());
    }

    void deliveryDateTakesDigitsOnly() {
        StartedWindow run;
        QLineEdit* e = run.w->Edit_de_date1;
        e->setFocus();
        // Letters, the dash and space are all dropped by the key filter.
        QTest::keyClicks(e, QStringLiteral("a-"));
        QTest::keyClick(e, Qt::Key_Space);
        QCOMPARE(e->text(), QString());
        // Only two digits fit, so the 8 is refused at the 2-byte limit.
        QTest::keyClicks(e, QStringLiteral("078"));
        QCOMPARE(e->text(), QStringLiteral("07"));
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QStringLiteral("0"));
        // Enter moves on to the day without changing the text.
        QTest::keyClick(e, Qt::Key_Return);
        QVERIFY(run.w->Edit_de_date2->hasFocus());
        QCOMPARE(e->text(), QStringLiteral("0"));

        // Delete deletes (its key brings the character U+007F along).
        e->setFocus();
        e->setCursorPosition(0);
        QTest::keyClick(e, Qt::Key_Delete);
        QCOMPARE(e->text(), QString());
        // Pasted text is not filtered; the 2-byte limit still holds.
        QApplication::clipboard()->setText(QStringLiteral("a12"));
        // Ctrl+V pastes unfiltered, so the letter stays and the limit cuts after two bytes.
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("a1"));
    }

    void tooltips() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        // One tip is shared by the circle-printing boxes; n2 and t2 carry none.
        const QString circle = QStringLiteral("ﾁｪｯｸをつけると、○を印字します");
        const QList<QPair<QWidget*, QString>> expected = {
            {w->BitBtn_MemoCLS, QStringLiteral("メモをクリアします")},
            {w->BitBtn_1, QStringLiteral("お届け先にテキストデータを転送します")},
            {w->Edit_G1, QStringLiteral("30文字入力可")},
            {w->CheckBox_Date_1, QStringLiteral("チェックをはずすと日付を印字しません")},
            {w->CheckBox_n1, circle},
            {w->CheckBox_t1, circle},
            {w->CheckBox_t71, circle},
            {w->CheckBox_My, QStringLiteral("チェックをはずすとご依頼主を印字しません")},
            {w->BitBtn_My, QStringLiteral("ご依頼主を保存します")},
            {w->BitBtn_PrnSet, QStringLiteral("送り状ごとに使用にするプリンタをセットします")},
            {w->BitBtn_PrnSet2, QStringLiteral("印刷する用紙の上余白、左余白を調整します")},
            {w->BitBtn_SendMail, QStringLiteral("support@mivo.example")},
            {w->Edit_Zip, QString()},
            {w->CheckBox_n2, QString()},
            {w->CheckBox_t2, QString()},
            {w->BitBtn_CLS, QString()},
        };
        // Compared exactly, so a control meant to have no tip fails if any tip is set.
        for (const auto& [control, tip] : expected)
            QVERIFY2(control->toolTip() == tip, qPrintable(control->objectName()));
        // The memo and the sender tabs have long tips; only their start is checked.
        QVERIFY(w->Memo1->toolTip().startsWith(QStringLiteral("ここにお届け先の住所")));
        QVERIFY(w->PageControl_My->toolTip().startsWith(QStringLiteral("依頼主番号ごとに")));
    }

    void functionKeyBar() {
        StartedWindow run;
        for (int i = 1; i <= 12; ++i) {
            auto* b = static_cast<QPushButton*>(
                child(run.w.get(), QStringLiteral("SpeedButton_F%1").arg(i)));
            // F2 and F5 to F11 are live; the rest are disabled and keep their F-number caption.
            const bool live = i == 2 || (i >= 5 && i <= 11);
            QCOMPARE(b->isEnabled(), live);
            QCOMPARE(b->text(), i == 2    ? QStringLiteral("中止")
                                : i == 5  ? QStringLiteral("CSV取込")
                                : i == 6  ? QStringLiteral("履歴")
                                : i == 7  ? QStringLiteral("住所録")
                                : i == 8  ? QStringLiteral("次の候補")
                                : i == 9  ? QStringLiteral("プレビュー")
                                : i == 10 ? QStringLiteral("次の送り状")
                                : i == 11 ? QStringLiteral("印刷")
                                          : QStringLiteral("F%1").arg(i));
            // No button takes the focus, so clicking one leaves the entry field focused.
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        }
        // The status bar starts out with two spaces.
        QCOMPARE(run.w->StatusBar1->currentMessage(), QStringLiteral("  "));
    }

    void quitAsksButCloseBoxDoesNot() {
        StartedWindow run;
        // F2 asks before closing and closes on yes; the second window shows that its close box
        // closes without a question.
        mivo::MessageBox::queueAnswer(true);
        QTest::mouseClick(run.w->SpeedButton_F2, Qt::LeftButton);
        QCOMPARE(run.questions(), QStringList{QStringLiteral("終了しますか?")});
        QVERIFY(!run.w->isVisible());

        StartedWindow second;
        second.w->close();
        QVERIFY(!second.w->isVisible());
        QVERIFY(second.questions().isEmpty());
    }

    void linksOpenMailAndWeb() {
        StartedWindow run;
        UrlCatcher catcher;
        // mailto and https are caught so no mail program or browser opens; both handlers are
        // removed before the checks, so a failing compare cannot leave them installed.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        run.w->BitBtn_SendMail->click();
        run.w->BitBtn_WebHelp->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls[0].scheme(), QStringLiteral("mailto"));
        // The mail link carries a subject and empty cc and bcc.
        QCOMPARE(catcher.urls[0].query(QUrl::FullyDecoded),
                 QStringLiteral("subject=mivoへの問い合わせ&cc=&bcc=&"));
        QCOMPARE(catcher.urls[1].scheme(), QStringLiteral("https"));
    }

    void layout() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        QCOMPARE(w->size(), QSize(681, 649));
        // Equal minimum and maximum sizes keep the window at a fixed size.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(w->Edit_Zip->geometry(), QRect(114, 25, 103, 24));
        // Panel4's top is expected at 130 + 157 + 141 = 428.
        QCOMPARE(w->Panel4->geometry().top(), 130 + 157 + 141);
        QCOMPARE(w->GroupBox1->geometry(), QRect(12, 7, 285, 130));
        QCOMPARE(w->SpeedButton_F12->geometry(), QRect(625, 1, 55, 26));
        QCOMPARE(w->PageControl_My->count(), 10);
        QCOMPARE(w->PageControl_My->tabText(9), QStringLiteral("依頼主10"));
        // The tab strip is 19 pixels high and shows all ten tabs whole.
        QCOMPARE(w->PageControl_My->height(), 19);
        QVERIFY(w->PageControl_My->tabRect(0).height() <= 19);
        QVERIFY(w->PageControl_My->tabRect(9).right() < w->PageControl_My->width());
        // The memo clear is a 39 x 21 image button with its caption beside it.
        QCOMPARE(w->BitBtn_MemoCLS->size(), QSize(39, 21));
        QVERIFY(w->BitBtn_MemoCLS->text().isEmpty() && !w->BitBtn_MemoCLS->icon().isNull());
        // A label reading Memoｸﾘｱ must start right of the button and overlap a band 99 pixels
        // wider on each side, that is, sit beside it on the same line.
        const QRect memoCls = w->BitBtn_MemoCLS->geometry();
        bool captioned = false;
        for (const QLabel* l : w->Panel3->findChildren<QLabel*>())
            captioned = captioned || (l->text() == QStringLiteral("Memoｸﾘｱ") &&
                                      l->geometry().left() >= memoCls.right() &&
                                      l->geometry().intersects(memoCls.adjusted(-99, 0, 99, 0)));
        QVERIFY(captioned);
        // Six slip types are offered.
        QCOMPARE(w->ComboBox_SEL->count(), 6);
        QCOMPARE(w->ComboBox_SEL->itemText(3), QStringLiteral("ｾｷｭﾘﾃｨ　　 ﾕ00725"));
        // The starting slip type shows the six-slot set, not the seven-slot one.
        QVERIFY(w->GroupBox_Time6->isVisible() && !w->GroupBox_Time7->isVisible());
        QCOMPARE(w->GroupBox_Time6->pos(), QPoint(596, 24));
        QVERIFY(!w->ComboBox_FontSize->isVisible());
        QCOMPARE(w->BitBtn_PrnSet->toolTip(),
                 QStringLiteral("送り状ごとに使用にするプリンタをセットします"));
        QCOMPARE(w->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(w->Edit_Zip->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));

        // Each time-slot group's caption stands clear of its boxes, which stay inside it.
        for (QGroupBox* g : {w->GroupBox_Time6, w->GroupBox_Time7}) {
            // The style is asked for the caption's rectangle as QGroupBox would ask for it, so the
            // check follows whatever style is in use.
            QStyleOptionGroupBox option;
            option.initFrom(g);
            option.text = g->title();
            option.lineWidth = 1;
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.textAlignment = g->alignment();
            const QRect caption = g->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxLabel, g);
            for (const QCheckBox* c : g->findChildren<QCheckBox*>()) {
                // Each box must sit below the caption and wholly inside its group.
                QVERIFY2(c->geometry().top() > caption.bottom(), qPrintable(c->text()));
                QVERIFY2(g->rect().contains(c->geometry()), qPrintable(c->text()));
            }
        }
    }

    // What the input method is told when a field has the focus: only the "on" fields take
    // composition (a line edit claims it by default, whatever its attribute says).
    void inputMethodOnlyInTheOnFields() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        const QList<QPair<QWidget*, bool>> fields = {
            {w->Edit_Zip, false},      {w->Edit_Add1, true},      {w->Edit_Add2, true},
            {w->Edit_Custo1, true},    {w->Edit_tel, false},      {w->Edit_MyZip, false},
            {w->Edit_MyADD1, true},    {w->Edit_MyADD2, true},    {w->Edit_My, true},
            {w->Edit_MyTEL, false},    {w->Edit_G1, true},        {w->Edit_G3, true},
            {w->Edit_de_date1, false}, {w->Edit_de_date2, false}, {w->DateTimePicker_1, false},
        };
        for (const auto& [field, on] : fields) {
            field->setFocus();
            // Asked as the input method asks whether the focus takes composition.
            QInputMethodQueryEvent query(Qt::ImEnabled);
            // Sent to the focus object, which for the date picker is its inner edit.
            QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
            QVERIFY2(query.value(Qt::ImEnabled).toBool() == on, qPrintable(field->objectName()));
        }
    }
};

QTEST_MAIN(FormMainTest)
#include "form_main_test.moc"
