/*
 * A Qt box that shows and edits a NumEditModel. Keys, input method text, clipboard commands, mouse
 * presses and the context menu all become model calls. The model's onChange comes back through
 * afterChange, which restarts the caret, repaints and emits OnChange. The model's fits is answered
 * by fitsWidth only when eoORInputStop is set. layout places the marks and the number from the
 * shown and reserved texts in client coordinates; painting, the caret rectangle and mouse dragging
 * all use it.
 */
#include "widgets/mv_num_edit.h"

#include "platform/codepage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <qdrawutil.h>

namespace {

// A function-local static, so one hook serves every box. refuse calls it, when set, instead of the
// platform beep.
std::function<void()>& beepHook() {
    static std::function<void()> hook;
    return hook;
}

// Code page 932 bytes of a text given to the box. The filter stops at the first character that
// is not part of a number anyway, so a character CP932 cannot hold simply ends the text there.
std::string toFilterBytes(const QString& text) {
    // Converts the whole text first. Only if that throws does it convert one character at a time,
    // stopping at the first character that fails.
    try {
        return cp932::fromUtf8(text.toStdString());
    } catch (const std::exception&) {
    }
    std::string out;
    // Works in UCS-4, so a character outside the basic plane is converted as one character and not
    // as two halves.
    for (const char32_t c : text.toUcs4()) {
        try {
            out += cp932::fromUtf8(QString::fromUcs4(&c, 1).toStdString());
        } catch (const std::exception&) {
            break;
        }
    }
    return out;
}

// What an input method delivers as full-width digits, minus and point counts as typed
// half-width.
QChar halfWidth(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19)
        return QChar(char16_t(u'0' + (u - 0xFF10)));
    if (u == 0xFF0D || u == 0x2212)
        return QChar(u'-');
    if (u == 0xFF0E)
        return QChar(u'.');
    return c;
}

QString latin(const std::string& ascii) {
    // The raw and shown texts hold only ASCII, so Latin-1 maps each byte to the same character.
    return QString::fromLatin1(ascii.data(), static_cast<qsizetype>(ascii.size()));
}

bool isArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

TMvNumEdit::TMvNumEdit(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled);
    m_color = palette().color(QPalette::Base);
    m_disabledColor = palette().color(QPalette::Disabled, QPalette::Text);

    // Every model change, whether by edit, undo, cut, paste or setText, reaches afterChange. The
    // setters that narrow the value never do.
    m_model.onChange = [this] { afterChange(); };
    m_model.fits = [this](const std::string& raw) { return fitsWidth(raw); };

    m_caretTimer = new QTimer(this);
    // Half the platform flash time, but never under 100 ms, so a flash time of 0 still gives a 100
    // ms blink.
    m_caretTimer->setInterval(qMax(QApplication::cursorFlashTime() / 2, 100));
    connect(m_caretTimer, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        update();
    });

    m_ownPopup = new QMenu(this);
    m_undoAction = m_ownPopup->addAction(QStringLiteral("元に戻す(&U)"), this, [this] { Undo(); });
    m_ownPopup->addSeparator();
    m_cutAction =
        m_ownPopup->addAction(QStringLiteral("切り取り(&T)"), this, [this] { CutToClipboard(); });
    m_copyAction =
        m_ownPopup->addAction(QStringLiteral("コピー(&C)"), this, [this] { CopyToClipboard(); });
    m_pasteAction = m_ownPopup->addAction(QStringLiteral("貼り付け(&P)"), this,
                                          [this] { PasteFromClipboard(); });
    m_deleteAction =
        m_ownPopup->addAction(QStringLiteral("削除(&D)"), this, [this] { ClearValue(); });
    m_ownPopup->addSeparator();
    m_selectAllAction =
        m_ownPopup->addAction(QStringLiteral("すべて選択(&A)"), this, [this] { SelectAll(); });
    // Enabled states are worked out each time the own menu opens. A menu from the form does not
    // get this.
    connect(m_ownPopup, &QMenu::aboutToShow, this, [this] { updatePopupStates(); });

    resize(121, 20);
    // measure must run before applyAutoSize, which uses m_lineHeight.
    measure();
    applyAutoSize();
}

TMvNumEdit::~TMvNumEdit() = default;

void TMvNumEdit::setBeepHook(std::function<void()> hook) {
    beepHook() = std::move(hook);
}

QString TMvNumEdit::Text() const {
    return latin(m_model.text());
}

void TMvNumEdit::setText(const QString& t) {
    // A change reaches OnChange only when the text differs from the current raw value.
    m_model.setText(toFilterBytes(t));
}

QString TMvNumEdit::DisplayText() const {
    const QString number = latin(m_model.shown());
    // Marks appear only around a non-empty number. With fixed options an empty value already shows
    // "0" or "0.000", so the marks appear then too.
    return number.isEmpty() ? QString() : m_leftMark + number + m_rightMark;
}

// ---- settings ----

void TMvNumEdit::setAlignment(TAlignment a) {
    m_alignment = a;
    update();
}
void TMvNumEdit::setVertAlignment(TVertAlignment a) {
    m_vertAlignment = a;
    update();
}
void TMvNumEdit::setAutoSize(bool on) {
    m_autoSize = on;
    applyAutoSize();
}
void TMvNumEdit::setBorderStyle(TBorderStyle s) {
    m_borderStyle = s;
    applyAutoSize();
    update();
}
void TMvNumEdit::setCtl3D(bool on) {
    m_ctl3D = on;
    applyAutoSize();
    update();
}
void TMvNumEdit::setTopMargin(int px) {
    // A negative margin keeps the old value, but the size is still reapplied.
    if (px >= 0)
        m_topMargin = px;
    applyAutoSize();
    update();
}
void TMvNumEdit::setBottomMargin(int px) {
    if (px >= 0)
        m_bottomMargin = px;
    applyAutoSize();
    update();
}
void TMvNumEdit::setLeftMargin(int px) {
    if (px >= 0)
        m_leftMargin = px;
    // Side margins do not change the height, so only a repaint is needed.
    update();
}
void TMvNumEdit::setRightMargin(int px) {
    if (px >= 0)
        m_rightMargin = px;
    update();
}
void TMvNumEdit::setIntegerLength(int n) {
    // The model narrows the value without a report, so OnChange is not emitted here.
    m_model.setIntegerLength(n);
    update();
}
void TMvNumEdit::setDecimalLength(int n) {
    m_model.setDecimalLength(n);
    update();
}
void TMvNumEdit::setMinus(bool on) {
    m_model.setMinus(on);
    update();
}
void TMvNumEdit::setComma(bool on) {
    m_model.setComma(on);
    update();
}
void TMvNumEdit::setIntegerFixed(bool on) {
    m_model.setIntegerFixed(on);
    update();
}
void TMvNumEdit::setDecimalFixed(bool on) {
    m_model.setDecimalFixed(on);
    update();
}
void TMvNumEdit::setZeroEnabled(bool on) {
    m_model.setZeroEnabled(on);
    update();
}
void TMvNumEdit::setLeftMark(const QString& mark) {
    m_leftMark = mark;
    update();
}
void TMvNumEdit::setRightMark(const QString& mark) {
    m_rightMark = mark;
    update();
}
void TMvNumEdit::setHideSelection(bool on) {
    m_hideSelection = on;
}
void TMvNumEdit::setDisabledColor(const QColor& c) {
    m_disabledColor = c;
    update();
}
void TMvNumEdit::setColor(const QColor& c) {
    m_color = c;
    update();
}

QMenu* TMvNumEdit::PopupMenu() const {
    // A menu set by the form wins; setting a null menu brings back the box's own menu.
    return m_formPopup ? m_formPopup : m_ownPopup;
}
void TMvNumEdit::setPopupMenu(QMenu* menu) {
    m_formPopup = menu;
}

// ---- operations ----

void TMvNumEdit::SelectAll() {
    m_model.selectAll();
    update();
}

void TMvNumEdit::ClearSelection() {
    m_model.clearSelection();
    update();
}

void TMvNumEdit::ClearValue() {
    // The model commits even an empty value, so OnChange fires here as well.
    if (!m_model.readOnly())
        m_model.clearValue();
}

void TMvNumEdit::CopyToClipboard() {
    if (!m_model.selected())
        return;
    // m_imageCopy copies the shown text with its marks; otherwise the raw value is copied.
    QApplication::clipboard()->setText(m_imageCopy ? DisplayText() : Text());
}

void TMvNumEdit::CutToClipboard() {
    if (!m_model.selected() || m_model.readOnly())
        return;
    // Copies before the model clears the value. model.cut then reports twice.
    CopyToClipboard();
    m_model.cut();
}

void TMvNumEdit::PasteFromClipboard() {
    if (!clipboardHasText())
        return;
    // Pasting needs no selection: without one, the clip is appended to the value.
    m_model.paste(toFilterBytes(QApplication::clipboard()->text()));
}

void TMvNumEdit::Undo() {
    m_model.undo();
}

bool TMvNumEdit::clipboardHasText() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

void TMvNumEdit::afterChange() {
    restartCaret();
    update();
    emit OnChange(this);
}

void TMvNumEdit::refuse() {
    if (!m_errorBeep)
        return;
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

// Asked of the form after the key is done, as a posted request, so the key never reaches the
// control that gets the focus.
void TMvNumEdit::postFocusMove(bool next) {
    // Queued, so the focus moves only after keyPressEvent has returned.
    QMetaObject::invokeMethod(
        this, [this, next] { focusNextPrevChild(next); }, Qt::QueuedConnection);
}

// ---- geometry ----

int TMvNumEdit::borderWidth() const {
    if (m_borderStyle == bsNone)
        return 0;
    // 2 px with 3D, 1 px flat, 0 with bsNone.
    return m_ctl3D ? 2 : 1;
}

QRect TMvNumEdit::clientRect() const {
    const int b = borderWidth();
    return rect().adjusted(b, b, -b, -b);
}

void TMvNumEdit::measure() {
    m_lineHeight = QFontMetrics(font()).height();
}

void TMvNumEdit::applyAutoSize() {
    if (!m_autoSize)
        return;
    // Keeps the width. A 16 px line with no margins and a 3D border gives 16 + 0 + 0 + 4 = 20.
    resize(width(), m_lineHeight + m_topMargin + m_bottomMargin + 2 * borderWidth());
}

QSize TMvNumEdit::sizeHint() const {
    return {121, m_autoSize ? m_lineHeight + m_topMargin + m_bottomMargin + 2 * borderWidth() : 20};
}

// Positions in client coordinates. The reserved width keeps the marks in place while digits are
// typed (and, with fixed options, at the widest value the settings allow).
TMvNumEdit::Geometry TMvNumEdit::layout() const {
    const QFontMetrics fm(font());
    const int cw = clientRect().width();
    const int ch = clientRect().height();
    // w is the shown number and reserved is the widest allowed. The number is right-aligned at
    // numberRight, inside the reserved width, so the marks stay put while digits are typed.
    const int w = fm.horizontalAdvance(latin(m_model.shown()));
    const int reserved = fm.horizontalAdvance(latin(m_model.reserved()));
    // Marks take room only when there is a value or a fixed option shows a zero.
    const bool marks = !m_model.text().empty() || m_model.integerFixed() || m_model.decimalFixed();
    Geometry g;
    g.markLeftWidth = marks ? fm.horizontalAdvance(m_leftMark) : 0;
    g.markRightWidth = marks ? fm.horizontalAdvance(m_rightMark) : 0;

    int start = m_leftMargin; // left edge of the left mark
    switch (m_alignment) {
    case taRightJustify:
        // For example, cw 117 with no right mark and no margin gives numberRight 116. With a
        // reserved width of 40 and no left mark, start is 76.
        g.numberRight = cw - g.markRightWidth - m_rightMargin - 1;
        start = g.numberRight - reserved - g.markLeftWidth;
        break;
    case taCenter:
        start = m_leftMargin + (cw - m_leftMargin - m_rightMargin -
                                (g.markLeftWidth + reserved + g.markRightWidth)) /
                                   2;
        g.numberRight = start + g.markLeftWidth + reserved;
        break;
    case taLeftJustify:
        g.numberRight = start + g.markLeftWidth + reserved;
        break;
    }
    g.leftMarkX = start;
    g.rightMarkX = g.numberRight;
    g.numberLeft = g.numberRight - w;

    switch (m_vertAlignment) {
    case taTopJustify:
        g.top = m_topMargin;
        break;
    case taBottomJustify:
        g.top = ch - m_lineHeight - m_bottomMargin;
        break;
    case taVCenter:
        // Centers the line between the top and bottom margins. Integer division rounds an odd
        // leftover toward the top.
        g.top = m_topMargin + (ch - m_lineHeight - m_topMargin - m_bottomMargin) / 2;
        break;
    }
    return g;
}

bool TMvNumEdit::fitsWidth(const std::string& raw) const {
    // Without eoORInputStop every value fits. With it, the proposed value's shown text, marks
    // included, is measured against the client width less the side margins and twice the border
    // width.
    if (!(m_options & eoORInputStop))
        return true;
    const QString number = latin(numedit::FormatValue(raw, m_model.formatOptions()));
    const QString shown = number.isEmpty() ? QString() : m_leftMark + number + m_rightMark;
    const int inner = clientRect().width() - m_leftMargin - m_rightMargin - 2 * borderWidth();
    return QFontMetrics(font()).horizontalAdvance(shown) <= inner;
}

QRect TMvNumEdit::CaretRect() const {
    const Geometry g = layout();
    const int b = borderWidth();
    // layout gives client coordinates, so the border is added back. The caret stands one pixel to
    // the left of the end of the caret text, and is 2 px wide with a bold font.
    const int x =
        g.numberLeft + QFontMetrics(font()).horizontalAdvance(latin(m_model.caretText())) - 1;
    const int width = font().bold() ? 2 : 1;
    return {b + x, b + g.top, width, m_lineHeight};
}

// ---- painting ----

void TMvNumEdit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Only bsSingle draws a border: a sunken panel with 3D, otherwise a one-pixel rectangle.
    if (m_borderStyle == bsSingle) {
        if (m_ctl3D) {
            qDrawWinPanel(&p, rect(), palette(), true);
        } else {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    const QRect client = clientRect();
    p.setClipRect(client);
    // Clipping and translating to the client area lets the geometry from layout be used as it is.
    p.translate(client.topLeft());
    p.fillRect(QRect(QPoint(0, 0), client.size()), m_color);

    QColor back = m_color;
    QColor fore = palette().color(QPalette::Text);
    // A disabled box uses the disabled color even when the value is selected.
    if (!isEnabled()) {
        fore = m_disabledColor;
    } else if (m_model.selected()) {
        back = palette().color(QPalette::Highlight);
        fore = palette().color(QPalette::HighlightedText);
    }

    const Geometry g = layout();
    const QString number = latin(m_model.shown());
    if (!number.isEmpty()) {
        // The background band takes in the marks when there are any. Otherwise it covers only the
        // number.
        const int left = m_leftMark.isEmpty() ? g.numberLeft : g.leftMarkX;
        const int right = m_rightMark.isEmpty() ? g.numberRight : g.rightMarkX + g.markRightWidth;
        p.fillRect(QRect(left, g.top, right - left, m_lineHeight), back);
        p.setPen(fore);
        const int baseline = g.top + QFontMetrics(font()).ascent();
        if (!m_leftMark.isEmpty())
            p.drawText(g.leftMarkX, baseline, m_leftMark);
        p.drawText(g.numberLeft, baseline, number);
        if (!m_rightMark.isEmpty())
            p.drawText(g.rightMarkX, baseline, m_rightMark);
    }

    if (hasFocus() && m_caretOn) {
        // CaretRect is in widget coordinates, so the translation and the client clip are removed.
        // The caret uses the text color, which is the highlighted text color while the value is
        // selected.
        p.resetTransform();
        p.setClipping(false);
        p.fillRect(CaretRect(), fore);
    }
}

void TMvNumEdit::restartCaret() {
    // Only while focused. Showing the caret at once and restarting the timer keeps it visible
    // right after each change. The input method is told where the caret now is.
    if (!hasFocus())
        return;
    m_caretOn = true;
    m_caretTimer->start();
    if (auto* im = QGuiApplication::inputMethod())
        im->update(Qt::ImCursorRectangle);
}

QVariant TMvNumEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return CaretRect();
    case Qt::ImSurroundingText:
        return Text();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        // The caret is always at the end of the raw value, and the anchor is in the same place, so
        // the input method never sees a selection.
        return static_cast<int>(m_model.text().size());
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// ---- keys ----

bool TMvNumEdit::event(QEvent* e) {
    // Claim the editing shortcuts and plain characters before any window shortcut sees them.
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting a ShortcutOverride makes Qt deliver the key to keyPressEvent instead of firing
        // a window shortcut. Keys count as plain when they carry no modifier other than Shift and
        // start with a printable character.
        auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        const int key = k->key();
        const bool ctrlKey = mods == Qt::ControlModifier && (key == Qt::Key_A || key == Qt::Key_C ||
                                                             key == Qt::Key_V || key == Qt::Key_X);
        const bool plain =
            (mods & ~Qt::ShiftModifier) == 0 && !k->text().isEmpty() && k->text().at(0).isPrint();
        if (ctrlKey || plain || isArrow(key) || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
            key == Qt::Key_Home || key == Qt::Key_End) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void TMvNumEdit::keyPressEvent(QKeyEvent* e) {
    int key = e->key();
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    // The handler receives key and then key is checked again. When it is 0 afterwards, the key is
    // taken and nothing else happens.
    if (m_onKeyDown) {
        m_onKeyDown(*this, key, mods);
        if (key == 0) {
            e->accept();
            return;
        }
    }

    const bool none = mods == Qt::NoModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ro = m_model.readOnly();
    // Selection is all or nothing, so Shift with Left or Right selects the whole value, just as
    // Ctrl+A does.
    if (((key == Qt::Key_Left || key == Qt::Key_Right) && mods == Qt::ShiftModifier) ||
        (key == Qt::Key_A && ctrl)) {
        SelectAll();
    } else if (key == Qt::Key_C && ctrl) {
        CopyToClipboard();
    } else if (none && (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End ||
                        key == Qt::Key_Home || key == Qt::Key_Left || key == Qt::Key_Right)) {
        ClearSelection();
    } else if (none && key == Qt::Key_Up) {
        ClearSelection();
        // Focus moves only when both m_arrowFocusMove and the option flag for that arrow are set.
        if (m_arrowFocusMove && (m_options & eoArrowUp))
            postFocusMove(false);
    } else if (none && key == Qt::Key_Down) {
        ClearSelection();
        if (m_arrowFocusMove && (m_options & eoArrowDown))
            postFocusMove(true);
    } else if (key == Qt::Key_V && ctrl && !ro) {
        PasteFromClipboard();
    } else if (key == Qt::Key_X && ctrl && !ro) {
        CutToClipboard();
    } else if (none && (key == Qt::Key_Backspace || key == Qt::Key_Delete) && !ro) {
        m_model.deleteLast();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // With EnterFocusMove, a read-only box does nothing with Enter.
        if (m_enterFocusMove) {
            if (!ro)
                postFocusMove(true);
        } else {
            // Without EnterFocusMove the form's default button has the first claim, also while
            // the box is read-only: it refuses editing, not the form's keys.
            bool formTakesIt = false;
            // Any visible, enabled default button anywhere in the window takes the key, so it is
            // ignored here and passes on to the window.
            for (auto* b : window()->findChildren<QPushButton*>())
                formTakesIt = formTakesIt || (b->isDefault() && b->isEnabled() && b->isVisible());
            if (formTakesIt) {
                e->ignore();
                return;
            }
            if (!ro)
                refuse();
        }
    } else {
        const QString text = e->text();
        // Arrows with modifiers that no case above took are still kept from the form.
        if (isArrow(key)) {
            e->accept();
            return;
        }
        // Escape and keys without a character belong to the form.
        if (text.isEmpty() || key == Qt::Key_Escape || key == Qt::Key_Tab ||
            key == Qt::Key_Backtab) {
            e->ignore();
            return;
        }
        // Each character of the key's text is typed on its own.
        for (const QChar c : text)
            typeChar(c);
    }
    e->accept();
}

void TMvNumEdit::typeChar(QChar c) {
    // Full-width forms are mapped first, so an input method's digits count as typed.
    c = halfWidth(c);
    const char16_t u = c.unicode();
    if (u == 0x7F) // Delete's character; the key itself acted on key-down
        return;
    // A character that is not ASCII gives a beep, except in a read-only box. ASCII goes to the
    // model, which swallows the shortcut control characters.
    if (u >= 0x80) {
        if (!m_model.readOnly())
            refuse();
        return;
    }
    if (m_model.type(static_cast<char>(u)) == numedit::NumEditModel::Typed::Refused)
        refuse();
}

void TMvNumEdit::inputMethodEvent(QInputMethodEvent* e) {
    // Only committed text is typed; composing text is never shown or edited.
    for (const QChar c : e->commitString())
        typeChar(c);
    e->accept();
}

// ---- focus and mouse ----

void TMvNumEdit::focusInEvent(QFocusEvent* e) {
    // Coming back from our own popup menu is not a new visit.
    if (e->reason() != Qt::PopupFocusReason && m_autoSelect)
        m_model.selectAll();
    restartCaret();
    update();
    QWidget::focusInEvent(e);
}

void TMvNumEdit::focusOutEvent(QFocusEvent* e) {
    // Opening the context menu moves focus with PopupFocusReason, so a lone "-" and the selection
    // survive the menu.
    if (e->reason() != Qt::PopupFocusReason)
        m_model.leave(m_options.testFlag(eoMinusOnly), m_hideSelection);
    m_caretTimer->stop();
    m_caretOn = false;
    update();
    QWidget::focusOutEvent(e);
}

void TMvNumEdit::mousePressEvent(QMouseEvent* e) {
    // Other buttons always take the focus. A left press takes it only while the application has an
    // active window.
    if (!hasFocus() && (e->button() != Qt::LeftButton || QApplication::activeWindow()))
        setFocus(Qt::MouseFocusReason);
    // The second press of a double click clears too; the double click that follows it selects.
    if (e->button() == Qt::LeftButton)
        ClearSelection();
    QWidget::mousePressEvent(e);
}

void TMvNumEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        SelectAll();
    e->accept();
}

void TMvNumEdit::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const Geometry g = layout();
    const int b = borderWidth();
    // The band from the left mark to the end of the right mark, in widget coordinates. Dragging
    // into it selects everything once.
    const QRect text(b + g.leftMarkX, b + g.top, g.rightMarkX + g.markRightWidth - g.leftMarkX,
                     m_lineHeight);
    if (text.contains(e->position().toPoint()) && !m_model.selected())
        SelectAll();
}

void TMvNumEdit::contextMenuEvent(QContextMenuEvent* e) {
    // Focus is set before the menu runs, so the value is focused while the menu is open and focus
    // comes back with PopupFocusReason.
    setFocus(Qt::MouseFocusReason);
    PopupMenu()->exec(e->globalPos());
    e->accept();
}

void TMvNumEdit::updatePopupStates() {
    const bool ro = m_model.readOnly();
    const bool sel = m_model.selected();
    m_undoAction->setEnabled(m_model.undoAvailable() && !ro);
    m_cutAction->setEnabled(sel && !ro);
    m_copyAction->setEnabled(sel);
    m_pasteAction->setEnabled(clipboardHasText() && !ro);
    m_deleteAction->setEnabled(sel && !ro);
    // Select All is offered only when nothing is selected and the value is not empty, matching
    // selectAll's rule.
    m_selectAllAction->setEnabled(!sel && !m_model.text().empty());
}

void TMvNumEdit::changeEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::ParentChange:
        // On a new parent the background becomes the palette's Base color again, which replaces
        // any color set with setColor before.
        m_color = palette().color(QPalette::Base);
        measure();
        applyAutoSize();
        break;
    case QEvent::FontChange:
        // The line height follows the font, so the height and caret are redone.
        measure();
        applyAutoSize();
        restartCaret();
        break;
    default:
        break;
    }
    update();
    QWidget::changeEvent(e);
}
