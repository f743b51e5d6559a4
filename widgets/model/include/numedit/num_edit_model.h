#pragma once
// The number behind the numeric edit box: its raw value, the input filter, the shown form, and
// every edit the box allows. No Qt here, so the text transfer can use the filter in the core
// build and the rules can be tested without a window.
//
// Texts are code page 932 byte strings; the raw value itself is always plain ASCII.
#include <functional>
#include <string>
#include <string_view>

namespace numedit {

struct FilterOptions {
    int integerLength = 9;
    int decimalLength = 3;
    bool minus = true;
};

// Cuts t down to the leading number it holds: full-width digits, minus and point count as their
// half-width forms, "," separators are dropped, and a number with too many integer digits
// becomes empty. Leading zeros are kept (see StripLeadingZeros).
std::string FilterText(std::string_view t, const FilterOptions& o);

// "000" -> "0", "-0012" -> "-12", ".5" -> "0.5"; "-0" and a lone "-" stay. With zeroEnabled the
// text is returned unchanged.
std::string StripLeadingZeros(std::string_view r, bool zeroEnabled = false);

// "1234567" -> "1,234,567".
std::string GroupDigits(std::string_view integerDigits);

struct FormatOptions {
    bool comma = true;
    bool integerFixed = false;
    bool decimalFixed = false;
    int integerLength = 9;
    int decimalLength = 3;
    bool minus = true;
};

// The shown number of a raw value: grouped, with fixed decimals or a fixed "0" when asked.
std::string FormatValue(std::string_view raw, const FormatOptions& o);

// The widest text the settings reserve room for: as FormatValue, but a fixed integer part is
// integerLength zeros (with "-" room when minus is allowed) and fixed decimals are all zeros.
std::string ReservedText(std::string_view raw, const FormatOptions& o);

// The part of FormatValue(raw) that ends where the caret stands: after what was typed, before
// the zeros that fixed decimals add.
std::string CaretText(std::string_view raw, const FormatOptions& o);

class NumEditModel {
public:
    // Fires after every change of the raw value by an edit, undo or setText; also when an edit
    // produced the same value again.
    std::function<void()> onChange;
    // Asked only with the "stop at the right edge" option: does this value's shown text still
    // fit the box? Unset means it always fits.
    std::function<bool(const std::string& raw)> fits;

    const std::string& text() const { return m_raw; }
    // Filters and strips t; nothing happens when t already is the raw value. Leaves undo alone.
    void setText(std::string_view t);

    int integerLength() const { return m_filter.integerLength; }
    int decimalLength() const { return m_filter.decimalLength; }
    bool minus() const { return m_filter.minus; }
    // These narrow the current value through the filter; negative lengths are ignored.
    void setIntegerLength(int n);
    void setDecimalLength(int n);
    void setMinus(bool on);

    bool comma() const { return m_format.comma; }
    bool integerFixed() const { return m_format.integerFixed; }
    bool decimalFixed() const { return m_format.decimalFixed; }
    bool zeroEnabled() const { return m_zeroEnabled; }
    bool readOnly() const { return m_readOnly; }
    void setComma(bool on) { m_format.comma = on; }
    void setIntegerFixed(bool on) { m_format.integerFixed = on; }
    void setDecimalFixed(bool on) { m_format.decimalFixed = on; }
    void setZeroEnabled(bool on) { m_zeroEnabled = on; }
    void setReadOnly(bool on) { m_readOnly = on; }

    FormatOptions formatOptions() const;
    std::string shown() const { return FormatValue(m_raw, formatOptions()); }
    std::string reserved() const { return ReservedText(m_raw, formatOptions()); }
    std::string caretText() const { return CaretText(m_raw, formatOptions()); }

    // Two selection states only: nothing, or the whole value. An empty value has nothing to
    // select.
    bool selected() const { return m_selected; }
    void selectAll() { m_selected = !m_raw.empty(); }
    void clearSelection() { m_selected = false; }

    bool undoAvailable() const { return m_undoAvailable; }

    enum class Typed { Accepted, Refused, Swallowed };
    // One typed character (Enter is the box's own business): digits, point and minus edit, the
    // control characters of the editing shortcuts are swallowed, anything else is refused.
    Typed type(char c);

    // Each returns false when refused; the value is then as before (or cleared, when a
    // selection was replaced first).
    bool inputDigit(char d);
    bool inputPoint();
    bool toggleMinus();
    void deleteLast();
    void clearValue();
    // With a selection: clears the value and reports the change twice. The caller has copied.
    bool cut();
    // Appends clip to the value, or replaces a selected value with it, through the filter.
    bool paste(std::string_view clip);
    // Swaps the value with the undo buffer, so a second undo restores the first.
    bool undo();
    // Leaving the box: a value of only "-" is dropped (without a change report) unless
    // minusOnly; the selection goes when hideSelection.
    void leave(bool minusOnly, bool hideSelection);

private:
    bool refuseEdit() const { return m_readOnly; }
    bool fitsWidth(const std::string& raw) const { return !fits || fits(raw); }
    // Sets the value without undo or report; an empty value holds no selection.
    void setRaw(std::string raw);
    // Stores undo as it was before the whole operation, sets the value, reports the change.
    void commit(const std::string& before, std::string value);
    void changed() const {
        if (onChange)
            onChange();
    }

    std::string m_raw;
    std::string m_undo;
    bool m_undoAvailable = false;
    bool m_selected = false;
    bool m_zeroEnabled = false;
    bool m_readOnly = false;
    FilterOptions m_filter;
    FormatOptions m_format;
};

} // namespace numedit
