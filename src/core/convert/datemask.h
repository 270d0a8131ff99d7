#pragma once
// The editing rules of the date box, kept apart from the widget so that key
// sequences can be played against them. The box holds eight positions:
// day digit, day digit, separator, month digit, month digit, separator,
// year digit, year digit. Day and month digits are optional, the year digits
// required. Positions never shift: typing overwrites, deleting leaves a blank.
#include <string>
#include <string_view>

#include "core/convert/conversions.h"

class DateMaskRules {
public:
    static constexpr int kLength = 8;

    // separator: the locale's date separator.
    explicit DateMaskRules(char32_t separator);

    // The locale changed: both separator positions take the new separator.
    void setSeparator(char32_t separator);

    // Set by the program, not a user change. Up to kLength characters are
    // kept exactly as given (a "." stays even when the locale uses "/"); a
    // blank or '_' in a digit position leaves it unfilled. Missing digit
    // positions are unfilled, missing separators are the locale's.
    // Clears modified() and makes this text the one that escape() restores.
    void setText(std::u32string_view text);

    // As shown: '_' for each unfilled position.
    std::u32string editText() const;
    // As read back: a blank for each unfilled position, and in the optional
    // day and month the blanks come before the digits ("5_" reads " 5").
    std::u32string text() const;

    int cursor() const { return cursor_; }
    int selectionStart() const;
    int selectionLength() const;
    // From the mouse; positions are clamped to 0..kLength. anchor == position
    // means no selection.
    void setCursor(int position, int anchor);

    enum class Key { Left, Right, Home, End, Backspace, Delete, SelectAll };
    // extend (shift held) makes Left/Right/Home/End select from the anchor.
    // Returns false when the key is refused (the widget beeps).
    bool press(Key key, bool extend = false);
    // A digit or the separator; anything else is refused and nothing changes.
    // The separator typed in the day or the month moves past the next
    // separator, except right after a digit whose typing stepped over one:
    // then it is taken as that one. In the year it is refused.
    bool typeChar(char32_t c);
    // Pasting: character by character, stopping at the first refused one.
    bool typeText(std::u32string_view s);

    // The focus came into the box: remember the text for escape().
    void focusEntered();
    // After a user change: restore the remembered text and return true.
    // Without a change: nothing happens, false.
    bool escape();
    bool modified() const { return modified_; }
    // May the focus leave? Yes unless the user changed the text and left a
    // year position unfilled.
    bool checkOnLeave() const;

private:
    static bool isSeparatorPosition(int position);
    static int nextDigitPosition(int from);
    static int previousDigitPosition(int before);

    bool hasSelection() const { return cursor_ != anchor_; }
    void placeCursor(int position);
    void moveCursor(int position, bool extend);
    void unfillSelection();
    void markChanged();

    bool typeDigit(char32_t digit);
    bool typeSeparator(bool afterStep);
    bool backspace();
    bool deleteForward();

    char32_t separator_;
    std::u32string cells_; // kLength characters; kUnfilled marks an empty digit position
    std::u32string snapshot_; // what escape() restores
    int cursor_ = 0;
    int anchor_ = 0;
    bool modified_ = false;
    // The last digit typed moved the cursor over a separator by itself.
    bool steppedOverSeparator_ = false;
};

// How the box wants its date, for a screen reader: the fields in the order
// the locale reads them, e.g. "формат: ДД.ММ.ГГ (день, месяц, год)". UTF-8.
std::string DateMaskFormatHint(DateOrder order, char32_t separator);
