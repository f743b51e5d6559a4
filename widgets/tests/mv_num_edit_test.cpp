/*
 * Tests the TMvNumEdit numeric edit box through simulated keys, input-method commits, mouse
 * events, clipboard use and context menus, plus pixel checks on grabbed images. Most tests build a
 * Host window, so focus can move between the box and plain edits on either side of it. A beep
 * hook, installed before every test function, counts refused input in `m_beeps`, and many checks
 * compare that count. Popup and menu checks read state from a zero-delay timer, which runs inside
 * the menu's own event loop and then closes the menu so the sending call returns.
 */
#include "widgets/mv_num_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with the box between two plain edits, shown and active so focus works.
struct Host {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    TMvNumEdit* edit = new TMvNumEdit(&window);
    QLineEdit* after = new QLineEdit(&window);
    // The constructor waits for the window to become active before giving the box focus. Without
    // that wait, `setFocus` would not take and the focus checks would fail.
    Host() {
        before->move(0, 0);
        edit->move(0, 30);
        after->move(0, 60);
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }
};

// Delivers finished input-method text in a single commit event, as an IME would, rather than as
// key presses.
void commit(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Columns that hold text pixels (dark on the light background) in the client area.
struct Ink {
    int left = -1, right = -1;
};
// Scans columns left to right inside the border, stopping at the first dark pixel (gray below 128)
// in each column. `left` is set once, at the first inked column, and `right` is overwritten at
// every inked column. For example, dark pixels in columns 10 to 50 give left 10 and right 50. Both
// stay -1 when nothing is dark.
Ink inkColumns(const QImage& img, int border) {
    Ink ink;
    for (int x = border; x < img.width() - border; ++x)
        for (int y = border; y < img.height() - border; ++y)
            if (qGray(img.pixel(x, y)) < 128) {
                if (ink.left < 0)
                    ink.left = x;
                ink.right = x;
                break;
            }
    return ink;
}

} // namespace

// `m_beeps` counts calls to the beep hook, so a test can assert how many inputs were refused.
class MvNumEditTest : public QObject {
    Q_OBJECT
    int m_beeps = 0;

private slots:
    // QtTest runs `init` before each test function, so every test starts with a zero count and the
    // hook in place.
    void init() {
        m_beeps = 0;
        TMvNumEdit::setBeepHook([this] { ++m_beeps; });
    }

    void defaults() {
        TMvNumEdit e;
        QCOMPARE(e.width(), 121);
        QCOMPARE(e.Alignment(), taRightJustify);
        QCOMPARE(e.VertAlignment(), taVCenter);
        QVERIFY(e.AutoSelect() && e.AutoSize() && e.Minus() && e.Comma() && e.ErrorBeep());
        QVERIFY(e.HideSelection() && e.Ctl3D());
        QVERIFY(!e.IntegerFixed() && !e.DecimalFixed() && !e.ZeroEnabled() && !e.ReadOnly());
        QVERIFY(!e.EnterFocusMove() && !e.ArrowFocusMove() && !e.ImageCopy());
        QCOMPARE(e.IntegerLength(), 9);
        QCOMPARE(e.DecimalLength(), 3);
        QCOMPARE(e.Options(), TMvNumEditOptions(eoArrowUp) | eoArrowDown);
        QCOMPARE(e.BorderStyle(), bsSingle);
        // The four margins add up to 8, and the height check below relies on that.
        QCOMPARE(e.TopMargin() + e.BottomMargin() + e.LeftMargin() + e.RightMargin(), 8);
        QCOMPARE(e.height(), e.LineHeight() + 4 + 4); // AutoSize: line + margins + 3-D border
        QCOMPARE(e.cursor().shape(), Qt::IBeamCursor);
        QCOMPARE(e.focusPolicy(), Qt::StrongFocus);
        // A negative margin does not take, and TopMargin reads 2 afterwards.
        e.setTopMargin(-3);
        QCOMPARE(e.TopMargin(), 2);
    }

    void typingAndKeys() {
        Host h;
        QSignalSpy changes(h.edit, &TMvNumEdit::OnChange);
        // Leading zeros are dropped, so "0071234.5" is stored as "71234.5". DisplayText adds
        // thousands separators to it.
        QTest::keyClicks(h.edit, QStringLiteral("0071234.5"));
        QCOMPARE(h.edit->Text(), QStringLiteral("71234.5"));
        QCOMPARE(h.edit->DisplayText(), QStringLiteral("71,234.5"));
        // Nine OnChange signals for nine keys, and each carries the edit itself as its argument.
        QCOMPARE(changes.count(), 9);
        QCOMPARE(changes.first().first().value<TMvNumEdit*>(), h.edit);
        QTest::keyClick(h.edit, Qt::Key_Backspace);
        QCOMPARE(h.edit->Text(), QStringLiteral("71234"));
        QCOMPARE(m_beeps, 0);
        // A letter is refused with one beep.
        QTest::keyClicks(h.edit, QStringLiteral("x"));
        QCOMPARE(m_beeps, 1);

        // Full-width digits, minus and point from an input method count as typed half-width.
        h.edit->setText(QString());
        // Full-width characters are mapped to half-width, while a character with no numeric
        // meaning beeps.
        commit(h.edit, QStringLiteral("－１２．５"));
        QCOMPARE(h.edit->Text(), QStringLiteral("-12.5"));
        commit(h.edit, QStringLiteral("あ"));
        QCOMPARE(m_beeps, 2);

        // The tenth integer digit is refused, silently without ErrorBeep.
        h.edit->setText(QStringLiteral("123456789"));
        // The default IntegerLength is 9, so a tenth digit is refused; it beeps only while
        // ErrorBeep is on.
        QTest::keyClick(h.edit, Qt::Key_0);
        QCOMPARE(m_beeps, 3);
        h.edit->setErrorBeep(false);
        QTest::keyClick(h.edit, Qt::Key_0);
        QCOMPARE(m_beeps, 3);
        QCOMPARE(h.edit->Text(), QStringLiteral("123456789"));

        // Shift+Left selects all, Left drops it, Ctrl+A selects again; typing replaces.
        QTest::keyClick(h.edit, Qt::Key_Left, Qt::ShiftModifier);
        QVERIFY(h.edit->Selected());
        QTest::keyClick(h.edit, Qt::Key_Left);
        QVERIFY(!h.edit->Selected());
        QTest::keyClick(h.edit, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(h.edit->Selected());
        QTest::keyClick(h.edit, Qt::Key_4);
        QCOMPARE(h.edit->Text(), QStringLiteral("4"));

        // While read-only, typing and Backspace leave the text unchanged.
        h.edit->setReadOnly(true);
        QTest::keyClicks(h.edit, QStringLiteral("5x"));
        QTest::keyClick(h.edit, Qt::Key_Backspace);
        QCOMPARE(h.edit->Text(), QStringLiteral("4"));
    }

    // With DecimalLength 0, a typed point beeps once but the following digits are still taken,
    // giving "125". `setText` instead cuts the fraction, giving "12".
    void pointRefusedWithoutDecimals() {
        Host h;
        h.edit->setDecimalLength(0);
        QTest::keyClicks(h.edit, QStringLiteral("12.5"));
        QCOMPARE(h.edit->Text(), QStringLiteral("125"));
        QCOMPARE(m_beeps, 1);
        h.edit->setText(QStringLiteral("12.5"));
        QCOMPARE(h.edit->Text(), QStringLiteral("12"));
    }

    // Leaving the box with only "-" in it clears the text without emitting OnChange. Adding
    // eoMinusOnly keeps the lone minus.
    void focusSelectsAndLoneMinusGoesOnLeaving() {
        Host h;
        h.edit->setText(QStringLiteral("12"));
        h.after->setFocus();
        QVERIFY(!h.edit->Selected());
        h.edit->setFocus();
        QVERIFY(h.edit->Selected()); // AutoSelect
        QTest::keyClick(h.edit, Qt::Key_Minus);
        QCOMPARE(h.edit->Text(), QStringLiteral("-"));
        QSignalSpy changes(h.edit, &TMvNumEdit::OnChange);
        h.after->setFocus();
        QCOMPARE(h.edit->Text(), QString());
        QCOMPARE(changes.count(), 0);

        h.edit->setOptions(h.edit->Options() | eoMinusOnly);
        h.edit->setFocus();
        QTest::keyClick(h.edit, Qt::Key_Minus);
        h.after->setFocus();
        QCOMPARE(h.edit->Text(), QStringLiteral("-"));
    }

    void mouse() {
        Host h;
        h.edit->setText(QStringLiteral("12"));
        h.after->setFocus();
        const QPoint inside(h.edit->width() - 8, h.edit->height() / 2); // over the digits
        QTest::mouseClick(h.edit, Qt::LeftButton, {}, inside);
        QVERIFY(h.edit->hasFocus());
        QVERIFY(!h.edit->Selected()); // the click drops what the focus selected
        // A double click as the window system delivers it: press, release, press, double
        // click, release. It selects all; the next click drops the selection, so the next
        // digit is appended instead of replacing the offset.
        h.edit->setText(QStringLiteral("5"));
        // This first click only focuses the box and drops the AutoSelect selection, so the double
        // click that follows starts from a focused, unselected box.
        QTest::mouseClick(h.edit, Qt::LeftButton, {}, inside);
        QTest::mousePress(h.edit, Qt::LeftButton, {}, inside);
        QTest::mouseDClick(h.edit, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(h.edit, Qt::LeftButton, {}, inside);
        QVERIFY(h.edit->Selected());
        QTest::mouseClick(h.edit, Qt::LeftButton, {}, inside);
        QVERIFY(!h.edit->Selected());
        QTest::keyClick(h.edit, Qt::Key_7);
        QCOMPARE(h.edit->Text(), QStringLiteral("57"));
        // A move with the left button held in the buttons mask is treated as a drag, and it
        // selects.
        QMouseEvent drag(QEvent::MouseMove, inside, h.edit->mapToGlobal(inside), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.edit, &drag);
        QVERIFY(h.edit->Selected());

        h.after->setFocus();
        // A right click at (1, 1) lands on the frame, yet it still moves focus into the box.
        QTest::mouseClick(h.edit, Qt::RightButton, {}, QPoint(1, 1)); // on the frame
        QVERIFY(h.edit->hasFocus());
    }

    void clipboardRoundTripAndUndo() {
        Host h;
        h.edit->setText(QStringLiteral("1234567"));
        QTest::keyClick(h.edit, Qt::Key_A, Qt::ControlModifier);
        // Without ImageCopy, Ctrl+C copies Text without the separators.
        QTest::keyClick(h.edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1234567"));
        h.edit->setImageCopy(true);
        h.edit->setLeftMark(QStringLiteral("¥"));
        QSignalSpy changes(h.edit, &TMvNumEdit::OnChange);
        // With ImageCopy, Ctrl+X copies the shown form, mark and separators included, then empties
        // the box. OnChange is expected twice for it.
        QTest::keyClick(h.edit, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("¥1,234,567"));
        QCOMPARE(h.edit->Text(), QString());
        QCOMPARE(changes.count(), 2);

        // Pasting the shown text back filters the mark off... and the rest with it.
        QTest::keyClick(h.edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(h.edit->Text(), QString());
        // Here the separators and the trailing mark are filtered out, leaving the digits
        // "1234567".
        QApplication::clipboard()->setText(QStringLiteral("1,234,567円"));
        QTest::keyClick(h.edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(h.edit->Text(), QStringLiteral("1234567"));

        // Undo is a swap: twice brings back what the first took away.
        h.edit->Undo();
        QCOMPARE(h.edit->Text(), QString());
        h.edit->Undo();
        QCOMPARE(h.edit->Text(), QStringLiteral("1234567"));
        // The text that Undo restores comes back fully selected.
        QVERIFY(h.edit->Selected());
    }

    // Each row sets up a state and lists which of the six commands are expected to be enabled. For
    // "value, clip text", only paste and select-all are on: there is text to select and text on
    // the clipboard, but no selection and nothing typed yet. In the read-only row, only copy stays
    // available.
    void popupStates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("clip");
        QTest::addColumn<bool>("typeFirst");
        // undo, cut, copy, paste, delete, select all
        QTest::addColumn<QList<bool>>("enabled");
        QTest::newRow("fresh, empty") << QString() << false << false << false << false
                                      << QList<bool>{false, false, false, false, false, false};
        QTest::newRow("value, clip text") << QStringLiteral("12") << false << false << true << false
                                          << QList<bool>{false, false, false, true, false, true};
        QTest::newRow("selected after typing") << QString() << true << false << true << true
                                               << QList<bool>{true, true, true, true, true, false};
        QTest::newRow("selected, read-only")
            << QStringLiteral("12") << true << true << true << true
            << QList<bool>{false, false, true, false, false, false};
    }
    // Sending the context menu event to an unfocused box first focuses it, and AutoSelect then
    // selects the text. The timer reads that state while the menu is open, then closes the popup
    // so `sendEvent` returns.
    void popupOpensWithFocus() {
        Host h;
        h.edit->setText(QStringLiteral("12"));
        h.after->setFocus();
        bool focused = false, selected = false;
        QTimer::singleShot(0, [&] {
            focused = h.edit->hasFocus();
            selected = h.edit->Selected(); // the focus came with AutoSelect
            QApplication::activePopupWidget()->close();
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5),
                            h.edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(h.edit, &e);
        QVERIFY(focused && selected);
    }

    void popupStates() {
        QFETCH(QString, text);
        QFETCH(bool, select);
        QFETCH(bool, readOnly);
        QFETCH(bool, clip);
        QFETCH(bool, typeFirst);
        QFETCH(QList<bool>, enabled);
        Host h;
        // The clipboard is set or cleared to drive whether paste is enabled.
        if (clip)
            QApplication::clipboard()->setText(QStringLiteral("5"));
        else
            QApplication::clipboard()->clear();
        h.edit->setText(text);
        // Typing first gives Undo something to undo.
        if (typeFirst) {
            QTest::keyClicks(h.edit, QStringLiteral("3"));
        }
        if (select)
            h.edit->SelectAll();
        else
            h.edit->ClearSelection();
        // Read-only is set last so that the typing and selection above still take effect.
        h.edit->setReadOnly(readOnly);

        QStringList captions;
        QList<bool> seen;
        bool focused = false;
        bool keptSelection = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            focused = h.edit->hasFocus();
            keptSelection = h.edit->Selected();
            // Separators are recorded as "-" in the captions but left out of `seen`, so `seen`
            // lines up with the six expected flags.
            for (QAction* a : menu->actions()) {
                captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
                if (!a->isSeparator())
                    seen << a->isEnabled();
            }
            menu->close();
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5),
                            h.edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(h.edit, &e);
        QVERIFY(focused);
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("元に戻す(&U)"), QStringLiteral("-"),
                              QStringLiteral("切り取り(&T)"), QStringLiteral("コピー(&C)"),
                              QStringLiteral("貼り付け(&P)"), QStringLiteral("削除(&D)"),
                              QStringLiteral("-"), QStringLiteral("すべて選択(&A)")}));
        QCOMPARE(seen, enabled);
        QCOMPARE(keptSelection, select); // opening the menu does not drop the selection
    }

    void focusMoves() {
        Host h;
        h.edit->setEnterFocusMove(true);
        // QTRY is used because the focus move may only finish once events have been processed.
        QTest::keyClick(h.edit, Qt::Key_Return);
        QTRY_VERIFY(h.after->hasFocus());

        h.edit->setFocus();
        QTest::keyClick(h.edit, Qt::Key_Up); // no ArrowFocusMove: stays
        QCoreApplication::processEvents();
        QVERIFY(h.edit->hasFocus());
        h.edit->setArrowFocusMove(true);
        QTest::keyClick(h.edit, Qt::Key_Up);
        QTRY_VERIFY(h.before->hasFocus());
        h.edit->setFocus();
        // Setting the options to eoArrowUp alone drops eoArrowDown, so Down no longer moves focus.
        h.edit->setOptions(eoArrowUp);
        QTest::keyClick(h.edit, Qt::Key_Down);
        QCoreApplication::processEvents();
        QVERIFY(h.edit->hasFocus());

        // Without EnterFocusMove, Enter is refused when the form has no default button.
        h.edit->setEnterFocusMove(false);
        // The Host window has no default button, so Enter beeps once and focus stays put.
        QTest::keyClick(h.edit, Qt::Key_Return);
        QCOMPARE(m_beeps, 1);
        QVERIFY(h.edit->hasFocus());
    }

    // Enter reaches a dialog's default button, whether or not the box may be edited.
    void enterReachesTheDefaultButton_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }
    // In both rows, Return clicks the dialog's default button exactly once and causes no beep.
    void enterReachesTheDefaultButton() {
        QFETCH(bool, readOnly);
        QDialog dialog;
        auto* edit = new TMvNumEdit(&dialog);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->move(0, 30);
        ok->setDefault(true);
        edit->setReadOnly(readOnly);
        QSignalSpy clicked(ok, &QPushButton::clicked);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(m_beeps, 0);
    }

    void widthStop() {
        Host h;
        h.edit->resize(40, h.edit->height());
        // With eoORInputStop, a digit is refused once the shown text would no longer fit the
        // 40-pixel box. Each refused digit beeps, so the beeps equal 9 minus the digits kept.
        h.edit->setOptions(h.edit->Options() | eoORInputStop);
        QTest::keyClicks(h.edit, QStringLiteral("123456789"));
        const QString typed = h.edit->Text();
        QVERIFY(typed.size() < 9);
        QCOMPARE(m_beeps, 9 - int(typed.size()));
        // The whole shown text stays inside the inner width.
        const int inner = 40 - 4 - 4 - 4;
        QVERIFY(h.edit->fontMetrics().horizontalAdvance(h.edit->DisplayText()) <= inner);
        // Pasting is not held to the width.
        h.edit->setText(QStringLiteral("1"));
        QApplication::clipboard()->setText(QStringLiteral("2345678"));
        QTest::keyClick(h.edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(h.edit->Text(), QStringLiteral("12345678"));
    }

    void caretFollowsTypedPart() {
        Host h;
        // DecimalFixed pads the fraction to DecimalLength (3 by default), so typing "12.5" shows
        // "12.500".
        h.edit->setDecimalFixed(true);
        QTest::keyClicks(h.edit, QStringLiteral("12.5"));
        QCOMPARE(h.edit->DisplayText(), QStringLiteral("12.500"));
        const QFontMetrics fm = h.edit->fontMetrics();
        const QRect caret = h.edit->CaretRect();
        // The number ends at the right margin; the caret stands after "12.5", not the zeros.
        const int numberRight = h.edit->width() - 2 - 2 - 1;
        const int numberLeft = numberRight - fm.horizontalAdvance(QStringLiteral("12.500"));
        QCOMPARE(caret.x(), numberLeft + fm.horizontalAdvance(QStringLiteral("12.5")) - 1);
        QCOMPARE(caret.height(), h.edit->LineHeight());
        // The input method is given the same rectangle as CaretRect, so its candidate window lines
        // up with the caret.
        QCOMPARE(h.edit->inputMethodQuery(Qt::ImCursorRectangle).toRect(), caret);
    }

    void justifications() {
        struct Case {
            TAlignment a;
            const char* name;
        } cases[] = {{taRightJustify, "right"}, {taLeftJustify, "left"}, {taCenter, "centre"}};
        for (const auto& c : cases) {
            // Each case is a 160-pixel box with both marks set. Its gaps are measured from the
            // inked columns to the inner edges: 2 pixels of border plus the margin on each side.
            TMvNumEdit e;
            e.resize(160, e.height());
            e.setAlignment(c.a);
            e.setLeftMark(QStringLiteral("¥"));
            e.setRightMark(QStringLiteral("円"));
            e.setText(QStringLiteral("1234567"));
            const QImage img = e.grab().toImage();
            // Setting MIVO_SAVE_GRABS saves each grab for inspection, and the checks do not depend
            // on it.
            if (qEnvironmentVariableIsSet("MIVO_SAVE_GRABS"))
                img.save(QStringLiteral("/tmp/numedit_%1.png").arg(QLatin1String(c.name)));
            const Ink ink = inkColumns(img, 2);
            const QFontMetrics fm = e.fontMetrics();
            const int all = fm.horizontalAdvance(e.DisplayText());
            QVERIFY2(ink.left >= 0, c.name);
            const int leftGap = ink.left - 2 - e.LeftMargin();
            const int rightGap = (e.width() - 3 - e.RightMargin()) - ink.right;
            switch (c.a) {
            case taRightJustify:
                QVERIFY2(rightGap <= 4 && leftGap > 40, c.name);
                break;
            case taLeftJustify:
                QVERIFY2(leftGap <= 4 && rightGap > 40, c.name);
                break;
            case taCenter:
                QVERIFY2(qAbs(leftGap - rightGap) <= 4, c.name);
                break;
            }
            // The inked span must be no wider than the advance of DisplayText.
            QVERIFY2(ink.right - ink.left <= all, c.name);
        }
    }

    void selectionAndDisabledColours() {
        TMvNumEdit e;
        e.setText(QStringLiteral("88"));
        e.SelectAll();
        const QImage sel = e.grab().toImage();
        const QColor hl = e.palette().color(QPalette::Highlight);
        bool highlighted = false;
        // Only the middle row is scanned, for a pixel exactly equal to the palette's Highlight
        // colour.
        for (int x = 0; x < sel.width() && !highlighted; ++x)
            highlighted = sel.pixelColor(x, sel.height() / 2) == hl;
        QVERIFY(highlighted);
        e.ClearSelection();
        // The scan searches every pixel of the disabled grab for a strongly red one, which shows
        // that DisabledColor is used when the box is disabled.
        e.setDisabledColor(QColor(255, 0, 0));
        e.setEnabled(false);
        const QImage dis = e.grab().toImage();
        bool red = false;
        for (int x = 0; x < dis.width() && !red; ++x)
            for (int y = 0; y < dis.height() && !red; ++y)
                red = dis.pixelColor(x, y).red() > 200 && dis.pixelColor(x, y).green() < 80;
        QVERIFY(red);
    }
};

QTEST_MAIN(MvNumEditTest)
#include "mv_num_edit_test.moc"
