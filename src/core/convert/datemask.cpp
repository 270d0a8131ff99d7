/*
 * Applies keys, typed characters and program-set text to an eight-cell date, tracking a cursor and
 * an anchor whose difference is the selection. press and typeChar dispatch to the private edit
 * methods, which change cells in place and finish with markChanged. Cursor moves go through
 * setCursor, which clamps them and drops the memory of a stepped-over separator. setText and
 * focusEntered take the snapshot that escape brings back, and editText and text give two readings
 * of the same cells.
 */
#include "core/convert/datemask.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace {

constexpr char32_t kUnfilled = U' ';
constexpr char32_t kShownUnfilled = U'_';
constexpr int kFirstSeparator = 2;
constexpr int kSecondSeparator = 5;
constexpr int kYearStart = 6;

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

struct DateField {
    const char* letters;
    const char* word;
};
constexpr DateField kDay{"ДД", "день"};
constexpr DateField kMonth{"ММ", "месяц"};
constexpr DateField kYear{"ГГ", "год"};

} // namespace

// setText fills the cells and the snapshot; the other methods index cells_ directly and need all
// eight to exist.
DateMaskRules::DateMaskRules(char32_t separator) : separator_(separator) { setText(U""); }

void DateMaskRules::setSeparator(char32_t separator)
{
    separator_ = separator;
    cells_[kFirstSeparator] = separator;
    cells_[kSecondSeparator] = separator;
}

void DateMaskRules::setText(std::u32string_view text)
{
    cells_.clear();
    // Runs over exactly kLength positions, so longer text is cut and shorter text padded.
    for (int p = 0; p < kLength; ++p) {
        const bool given = p < static_cast<int>(text.size());
        char32_t c = given ? text[static_cast<std::size_t>(p)] : kUnfilled;
        if (!given && isSeparatorPosition(p))
            c = separator_;
        if (!isSeparatorPosition(p) && c == kShownUnfilled)
            c = kUnfilled;
        cells_.push_back(c);
    }
    snapshot_ = cells_;
    modified_ = false;
    steppedOverSeparator_ = false;
    placeCursor(0);
}

std::u32string DateMaskRules::editText() const
{
    std::u32string shown = cells_;
    for (int p = 0; p < kLength; ++p) {
        if (!isSeparatorPosition(p) && shown[p] == kUnfilled)
            shown[p] = kShownUnfilled;
    }
    return shown;
}

std::u32string DateMaskRules::text() const
{
    std::u32string read = cells_;
    // The optional fields keep their digits to the right, blanks to the left.
    for (int start : {0, kFirstSeparator + 1}) {
        auto first = read.begin() + start;
        // Moves blanks to the front of the pair; being stable, it leaves two digits such as "12"
        // in their order.
        std::stable_partition(first, first + 2, [](char32_t c) { return c == kUnfilled; });
    }
    return read;
}

int DateMaskRules::selectionStart() const { return std::min(cursor_, anchor_); }

int DateMaskRules::selectionLength() const { return std::abs(cursor_ - anchor_); }

void DateMaskRules::setCursor(int position, int anchor)
{
    position = std::clamp(position, 0, kLength);
    anchor = std::clamp(anchor, 0, kLength);
    // A call that changes nothing keeps the flag, while a real move means that a separator typed
    // next is a new one.
    if (position != cursor_ || anchor != anchor_)
        steppedOverSeparator_ = false;
    cursor_ = position;
    anchor_ = anchor;
}

bool DateMaskRules::press(Key key, bool extend)
{
    steppedOverSeparator_ = false;
    switch (key) {
    case Key::Left:
        // Without shift, an arrow key first collapses the selection to its edge on that side and
        // goes no further.
        if (hasSelection() && !extend)
            placeCursor(selectionStart());
        else
            moveCursor(std::max(cursor_ - 1, 0), extend);
        return true;
    case Key::Right:
        if (hasSelection() && !extend)
            placeCursor(selectionStart() + selectionLength());
        else
            moveCursor(std::min(cursor_ + 1, kLength), extend);
        return true;
    case Key::Home: moveCursor(0, extend); return true;
    case Key::End: moveCursor(kLength, extend); return true;
    case Key::SelectAll: setCursor(kLength, 0); return true;
    case Key::Backspace: return backspace();
    case Key::Delete: return deleteForward();
    }
    return false;
}

bool DateMaskRules::typeChar(char32_t c)
{
    // Read and cleared in one step, so the flag holds only for the character right after the
    // digit.
    const bool afterStep = std::exchange(steppedOverSeparator_, false);
    if (IsDigit(c))
        return typeDigit(c);
    if (c == separator_)
        return typeSeparator(afterStep);
    return false;
}

bool DateMaskRules::typeText(std::u32string_view s)
{
    for (char32_t c : s) {
        if (!typeChar(c))
            return false;
    }
    return true;
}

void DateMaskRules::focusEntered()
{
    snapshot_ = cells_;
    modified_ = false;
    steppedOverSeparator_ = false;
}

bool DateMaskRules::escape()
{
    if (!modified_)
        return false;
    cells_ = snapshot_;
    modified_ = false;
    steppedOverSeparator_ = false;
    // Keeps the cursor where it is but drops the selection, since the anchor is set to the same
    // place.
    placeCursor(cursor_);
    return true;
}

bool DateMaskRules::checkOnLeave() const
{
    // Only the year is looked at, and only after a change: a box left blank and untouched does not
    // hold the focus.
    return !modified_ || (IsDigit(cells_[kYearStart]) && IsDigit(cells_[kYearStart + 1]));
}

bool DateMaskRules::isSeparatorPosition(int position)
{
    return position == kFirstSeparator || position == kSecondSeparator;
}

int DateMaskRules::nextDigitPosition(int from)
{
    // May return kLength, the place after the last cell, so callers must not index with the result
    // unchecked.
    while (from < kLength && isSeparatorPosition(from))
        ++from;
    return from;
}

int DateMaskRules::previousDigitPosition(int before)
{
    // Returns -1 when no digit position lies before the given one, as from position 0.
    int p = before - 1;
    while (p >= 0 && isSeparatorPosition(p))
        --p;
    return p;
}

void DateMaskRules::placeCursor(int position) { setCursor(position, position); }

void DateMaskRules::moveCursor(int position, bool extend)
{
    setCursor(position, extend ? anchor_ : position);
}

void DateMaskRules::unfillSelection()
{
    // The start is saved first because placeCursor collapses the selection it is computed from.
    const int start = selectionStart();
    for (int p = start; p < start + selectionLength(); ++p) {
        if (!isSeparatorPosition(p))
            cells_[p] = kUnfilled;
    }
    placeCursor(start);
}

// Any edit leaves the text fitting the mask, so the separators are rewritten
// with the locale's even where the program had set another character.
void DateMaskRules::markChanged()
{
    modified_ = true;
    cells_[kFirstSeparator] = separator_;
    cells_[kSecondSeparator] = separator_;
}

bool DateMaskRules::typeDigit(char32_t digit)
{
    // Only a bare cursor at the end is refused; a selection ending there starts earlier. So the
    // cursor is below kLength after unfillSelection, and since the last cell is a digit position,
    // target is a valid index.
    if (!hasSelection() && cursor_ == kLength)
        return false;
    unfillSelection();
    const int target = nextDigitPosition(cursor_);
    cells_[target] = digit;
    placeCursor(nextDigitPosition(target + 1));
    // Set after placeCursor, which clears the flag when the cursor moves. A digit typed in cell 1
    // sends the cursor to 3, over the separator in cell 2, and sets it.
    steppedOverSeparator_ = target + 1 < kLength && isSeparatorPosition(target + 1);
    markChanged();
    return true;
}

bool DateMaskRules::typeSeparator(bool afterStep)
{
    // Typing a digit already stepped over the separator, so one typed right
    // after it is that same separator: "15.01.06" typed in full fills the box.
    if (afterStep)
        return true;
    const int from = selectionStart();
    if (from >= kYearStart)
        return false;
    // Positions 0 to 2 lead to the month at 3, and 3 to 5 lead to the year at 6. A selection is
    // dropped without being blanked, and the text does not count as changed.
    placeCursor(from <= kFirstSeparator ? kFirstSeparator + 1 : kYearStart);
    return true;
}

bool DateMaskRules::backspace()
{
    if (hasSelection()) {
        unfillSelection();
    } else {
        // Skips separators: from position 3 the cell blanked is 1, and the cursor lands there.
        const int target = previousDigitPosition(cursor_);
        if (target < 0)
            return false;
        cells_[target] = kUnfilled;
        placeCursor(target);
    }
    markChanged();
    return true;
}

bool DateMaskRules::deleteForward()
{
    if (hasSelection()) {
        unfillSelection();
    } else {
        // Unlike Backspace, Delete does not look past a separator: with the cursor on one the key
        // is refused.
        if (cursor_ == kLength || isSeparatorPosition(cursor_))
            return false;
        cells_[cursor_] = kUnfilled;
    }
    markChanged();
    return true;
}

std::string DateMaskFormatHint(DateOrder order, char32_t separator)
{
    // Starts as month, day, year, so MDY needs no branch of its own.
    std::array<DateField, 3> fields{kMonth, kDay, kYear};
    if (order == DateOrder::DMY)
        fields = {kDay, kMonth, kYear};
    if (order == DateOrder::YMD)
        fields = {kYear, kMonth, kDay};
    const std::string sep = Utf32ToUtf8(std::u32string(1, separator));
    return std::string("формат: ") + fields[0].letters + sep + fields[1].letters + sep +
           fields[2].letters + " (" + fields[0].word + ", " + fields[1].word + ", " +
           fields[2].word + ")";
}
