#pragma once
// TMvNumEdit: a one-line box for one signed number. It keeps the raw value ("-1234.5"), draws
// the shown form itself ("-1,234.5" with optional fixed decimals and marks), edits only at the
// end, and selects either nothing or everything. The rules live in numedit::NumEditModel.
#include "numedit/num_edit_model.h"

#include <QColor>
#include <QFlags>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QMenu;
class QAction;
class QTimer;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVertAlignment { taTopJustify, taBottomJustify, taVCenter };
enum TBorderStyle { bsNone, bsSingle };

enum TMvNumEditOption {
    eoMinusOnly = 0x01,     // a lone "-" survives leaving the box
    eoArrowUp = 0x02,       // with ArrowFocusMove, Up goes to the previous control
    eoArrowDown = 0x04,     // with ArrowFocusMove, Down goes to the next control
    eoAutoWidthSize = 0x08, // form-designer only; no effect at run time
    eoORInputStop = 0x10,   // refuse typing that would overflow the inner width
};
Q_DECLARE_FLAGS(TMvNumEditOptions, TMvNumEditOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMvNumEditOptions)

class TMvNumEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
public:
    explicit TMvNumEdit(QWidget* parent = nullptr);
    ~TMvNumEdit() override;

    // The raw value: digits, at most one leading "-" and one ".", never ",".
    QString Text() const;
    // Runs t through the input filter; nothing happens when t already is the raw value.
    void setText(const QString& t);
    // LeftMark + shown number + RightMark, or empty when no number is shown.
    QString DisplayText() const;

    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment a);
    TVertAlignment VertAlignment() const { return m_vertAlignment; }
    void setVertAlignment(TVertAlignment a);
    bool AutoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TBorderStyle s);
    bool Ctl3D() const { return m_ctl3D; }
    void setCtl3D(bool on);
    int TopMargin() const { return m_topMargin; }
    int BottomMargin() const { return m_bottomMargin; }
    int LeftMargin() const { return m_leftMargin; }
    int RightMargin() const { return m_rightMargin; }
    // Negative margins are ignored.
    void setTopMargin(int px);
    void setBottomMargin(int px);
    void setLeftMargin(int px);
    void setRightMargin(int px);

    int IntegerLength() const { return m_model.integerLength(); }
    void setIntegerLength(int n);
    int DecimalLength() const { return m_model.decimalLength(); }
    void setDecimalLength(int n);
    bool Minus() const { return m_model.minus(); }
    void setMinus(bool on);
    bool Comma() const { return m_model.comma(); }
    void setComma(bool on);
    bool IntegerFixed() const { return m_model.integerFixed(); }
    void setIntegerFixed(bool on);
    bool DecimalFixed() const { return m_model.decimalFixed(); }
    void setDecimalFixed(bool on);
    bool ZeroEnabled() const { return m_model.zeroEnabled(); }
    void setZeroEnabled(bool on);
    QString LeftMark() const { return m_leftMark; }
    void setLeftMark(const QString& mark);
    QString RightMark() const { return m_rightMark; }
    void setRightMark(const QString& mark);
    bool ReadOnly() const { return m_model.readOnly(); }
    void setReadOnly(bool on) { m_model.setReadOnly(on); }
    bool ErrorBeep() const { return m_errorBeep; }
    void setErrorBeep(bool on) { m_errorBeep = on; }
    bool EnterFocusMove() const { return m_enterFocusMove; }
    void setEnterFocusMove(bool on) { m_enterFocusMove = on; }
    bool ArrowFocusMove() const { return m_arrowFocusMove; }
    void setArrowFocusMove(bool on) { m_arrowFocusMove = on; }
    TMvNumEditOptions Options() const { return m_options; }
    void setOptions(TMvNumEditOptions o) { m_options = o; }
    bool HideSelection() const { return m_hideSelection; }
    void setHideSelection(bool on);
    bool ImageCopy() const { return m_imageCopy; }
    void setImageCopy(bool on) { m_imageCopy = on; }
    QColor DisabledColor() const { return m_disabledColor; }
    void setDisabledColor(const QColor& c);
    QColor Color() const { return m_color; }
    void setColor(const QColor& c);

    // The popup menu in use: the box's own unless the form gave it another one.
    QMenu* PopupMenu() const;
    void setPopupMenu(QMenu* menu);

    // The form's key-down handler runs before the box's own keys; setting key to 0 consumes it.
    using KeyDownHandler =
        std::function<void(TMvNumEdit& sender, int& key, Qt::KeyboardModifiers shift)>;
    void setOnKeyDown(KeyDownHandler handler) { m_onKeyDown = std::move(handler); }

    bool Selected() const { return m_model.selected(); }
    bool UndoAvailable() const { return m_model.undoAvailable(); }
    void SelectAll();
    void ClearSelection();
    void ClearValue();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();

    int LineHeight() const { return m_lineHeight; }
    // Where the caret stands, in widget coordinates (also given to input methods).
    QRect CaretRect() const;

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Refused keys call this instead of the system beep while set (tests count them).
    static void setBeepHook(std::function<void()> hook);

signals:
    void OnChange(TMvNumEdit* Sender);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Geometry {
        int numberLeft = 0, numberRight = 0; // the shown number
        int leftMarkX = 0, rightMarkX = 0;   // where the marks start
        int markLeftWidth = 0, markRightWidth = 0;
        int top = 0;
    };
    Geometry layout() const;
    int borderWidth() const;
    QRect clientRect() const;
    bool fitsWidth(const std::string& raw) const;
    void typeChar(QChar c);
    void refuse();
    void postFocusMove(bool next);
    void afterChange();
    void measure();
    void applyAutoSize();
    void restartCaret();
    void updatePopupStates();
    bool clipboardHasText() const;

    numedit::NumEditModel m_model;
    TAlignment m_alignment = taRightJustify;
    TVertAlignment m_vertAlignment = taVCenter;
    TBorderStyle m_borderStyle = bsSingle;
    bool m_ctl3D = true;
    bool m_autoSelect = true;
    bool m_autoSize = true;
    int m_topMargin = 2, m_bottomMargin = 2, m_leftMargin = 2, m_rightMargin = 2;
    QString m_leftMark, m_rightMark;
    bool m_errorBeep = true;
    bool m_enterFocusMove = false;
    bool m_arrowFocusMove = false;
    TMvNumEditOptions m_options = TMvNumEditOptions(eoArrowUp) | eoArrowDown;
    bool m_hideSelection = true;
    bool m_imageCopy = false;
    QColor m_disabledColor;
    QColor m_color;
    int m_lineHeight = 0;
    bool m_caretOn = false;
    QTimer* m_caretTimer = nullptr;
    QMenu* m_ownPopup = nullptr;
    QMenu* m_formPopup = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_cutAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    KeyDownHandler m_onKeyDown;
};
