/*
 * Checks the rules of the masked date box without a window: a fixed line of eight characters, two
 * digits each for three fields with separators at positions 2 and 5. Play feeds a script of
 * characters and keys to the box and counts the refusals; the tests then compare the text, the
 * cursor, the selection and the modified flag. The box judges only where characters may go, and
 * some tests pass its text on to StrToDate, which decides whether it is a date. Text set by the
 * program goes in first, and focusEntered then marks the text that escape brings back.
 */
#include "core/convert/datemask.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/convert/conversions.h"
#include "base/errors.h"

namespace {

using Key = DateMaskRules::Key;

// Plays what a user does in the box: plain characters are typed, and
// "<BS>", "<DEL>", "<L>", "<R>", "<HOME>", "<END>" (with "S-" for shift
// held) and "<ALL>" are keys. Returns how many times the box beeped.
int Play(DateMaskRules& box, std::u32string_view script)
{
    // The bool says whether shift is held. The names are what stands between the angle brackets.
    static const std::map<std::u32string, std::pair<Key, bool>> kKeys = {
        {U"BS", {Key::Backspace, false}},  {U"DEL", {Key::Delete, false}},
        {U"L", {Key::Left, false}},        {U"R", {Key::Right, false}},
        {U"HOME", {Key::Home, false}},     {U"END", {Key::End, false}},
        {U"S-L", {Key::Left, true}},       {U"S-R", {Key::Right, true}},
        {U"S-HOME", {Key::Home, true}},    {U"S-END", {Key::End, true}},
        {U"ALL", {Key::SelectAll, false}},
    };
    int beeps = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
        bool accepted = false;
        const std::size_t close = script.find(U'>', i);
        // A "<" with no ">" after it is typed as an ordinary character.
        if (script[i] == U'<' && close != std::u32string_view::npos) {
            auto key = kKeys.find(std::u32string(script.substr(i + 1, close - i - 1)));
            if (key == kKeys.end()) {
                ADD_FAILURE() << "unknown key in script " << Utf32ToUtf8(script);
                // No row expects -1 beeps, so a misspelt key also fails the caller's count.
                return -1;
            }
            accepted = box.press(key->second.first, key->second.second);
            // Leaves i on the closing bracket; the loop's own step then moves past it.
            i = close;
        } else {
            accepted = box.typeChar(script[i]);
        }
        // A beep is a false result from press or typeChar. Moving left at the start or right at
        // the end is not refused and so does not count.
        if (!accepted)
            ++beeps;
    }
    return beeps;
}

// Shown is what the user sees, with "_" for an empty place. ReadBack has blanks instead, and moves
// a lone first digit of the day or month to the right: "1_.01.06" reads " 1.01.06". That is the
// form StrToDate accepts, as it skips blanks before a number but not after the year's first digit
// and before another.
std::string Shown(const DateMaskRules& box) { return Utf32ToUtf8(box.editText()); }
std::string ReadBack(const DateMaskRules& box) { return Utf32ToUtf8(box.text()); }

// A box as the window has it after start-up with "." as the date separator.
DateMaskRules DefaultBox(char32_t separator = U'.')
{
    DateMaskRules box(separator);
    // The text keeps its dots whatever the separator; ForeignSeparatorsLastUntilTheFirstEdit
    // depends on that.
    box.setText(U"15.01.06");
    // Has to follow setText: the cursor then stands at 0 with nothing selected, and this text is
    // the one escape returns to.
    box.focusEntered();
    return box;
}

// ---- Editing ----

struct EditCase {
    const char* name;
    const char32_t* start; // text set by the program
    const char32_t* script; // what the user does
    const char* shown; // editText() afterwards
    const char* read; // text() afterwards
    // Counts places between characters, from 0 before the first to 8 after the last; the month
    // starts at 3 and the year at 6.
    int cursor;
    int beeps;
    bool modified;
};

// A digit overwrites its place, and after the second digit of a day or month the cursor steps over
// the separator: "16" ends at 3, not 2. A separator typed right after such a step is swallowed, so
// "12." stays at 3 and "12.." goes on to 6. Otherwise it jumps to the next field: in "5.3.24" the
// 5 goes to place 0, the dot moves to 3, the 3 goes there and the next dot moves to 6. Digits are
// not checked against the calendar, so a month of 71 is accepted.
const EditCase kEditCases[] = {
    {"typing over the default", U"15.01.06", U"16", "16.01.06", "16.01.06", 3, 0, true},
    {"typing a whole date over a selection", U"15.01.06", U"<ALL>200107", "20.01.07", "20.01.07", 8,
     0, true},
    {"separator jumps out of day and month", U"", U"5.3.24", "5_.3_.24", " 5. 3.24", 8, 0, true},
    {"separator on the first day digit", U"15.01.06", U"<HOME>.", "15.01.06", "15.01.06", 3, 0,
     false},
    {"separator on the day's separator", U"15.01.06", U"<R><R>.", "15.01.06", "15.01.06", 3, 0,
     false},
    {"separator right after the day's separator", U"", U"12.", "12.__.__", "12.  .  ", 3, 0, true},
    {"a whole date typed with its separators", U"", U"15.01.06", "15.01.06", "15.01.06", 8, 0,
     true},
    {"separator with a selection", U"15.01.06", U"<ALL>.", "15.01.06", "15.01.06", 3, 0, false},
    {"separator in the month jumps to the year", U"15.01.06", U"<HOME><R><R><R>.9", "15.01.96",
     "15.01.96", 7, 0, true},
    {"separator after a month digit jumps to the year", U"15.01.06", U"<HOME><R><R><R>1.",
     "15.11.06", "15.11.06", 6, 0, true},
    {"separator right after a step into the year", U"15.01.06", U"<HOME>1502.", "15.02.06",
     "15.02.06", 6, 0, true},
    {"only the separator right after a step is taken as it", U"", U"12..", "12.__.__", "12.  .  ",
     6, 0, true},
    {"a cursor moved back and forth takes no separator as stepped", U"", U"12<L><R>.", "12.__.__",
     "12.  .  ", 6, 0, true},
    {"separator on the year's start refused", U"15.01.06", U"<R><R><R><R><R><R>.", "15.01.06",
     "15.01.06", 6, 1, false},
    {"separator in the year refused", U"15.01.06", U"<R><R><R><R><R><R><R>.", "15.01.06",
     "15.01.06", 7, 1, false},
    {"separator at the end refused", U"15.01.06", U"<END>.", "15.01.06", "15.01.06", 8, 1, false},
    {"letters refused", U"15.01.06", U"a\u044f ", "15.01.06", "15.01.06", 0, 3, false},
    {"a letter between digits", U"15.01.06", U"1a2", "12.01.06", "12.01.06", 3, 1, true},
    {"another separator refused", U"15.01.06", U"/-,", "15.01.06", "15.01.06", 0, 3, false},
    {"digit at the end refused", U"15.01.06", U"<END>1", "15.01.06", "15.01.06", 8, 1, false},
    {"digit on a separator goes past it", U"15.01.06", U"<R><R>7", "15.71.06", "15.71.06", 4, 0,
     true},
    {"digits skip the separators", U"", U"3112", "31.12.__", "31.12.  ", 6, 0, true},
    {"delete leaves a blank", U"15.01.06", U"<DEL>", "_5.01.06", " 5.01.06", 0, 0, true},
    {"blank after the day digit reads first", U"15.01.06", U"<R><DEL>", "1_.01.06", " 1.01.06", 1,
     0, true},
    {"blank after the month digit reads first", U"15.01.06", U"<END><L><L><L><L><DEL>", "15.0_.06",
     "15. 0.06", 4, 0, true},
    {"year blanks stay in place", U"15.01.06", U"<END><L><DEL>", "15.01.0_", "15.01.0 ", 7, 0,
     true},
    {"delete on a separator refused", U"15.01.06", U"<R><R><DEL>", "15.01.06", "15.01.06", 2, 1,
     false},
    {"delete at the end refused", U"15.01.06", U"<END><DEL>", "15.01.06", "15.01.06", 8, 1, false},
    {"backspace at the end", U"15.01.06", U"<END><BS>", "15.01.0_", "15.01.0 ", 7, 0, true},
    {"backspace skips a separator", U"15.01.06", U"<R><R><R><BS>", "1_.01.06", " 1.01.06", 1, 0,
     true},
    {"backspace at the start refused", U"15.01.06", U"<BS>", "15.01.06", "15.01.06", 0, 1, false},
    {"backspace clears a selection", U"15.01.06", U"<S-R><S-R><S-R><S-R><BS>", "__._1.06",
     "  . 1.06", 0, 0, true},
    {"delete clears a selection", U"15.01.06", U"<END><S-L><S-L><S-L><S-L><DEL>", "15.0_.__",
     "15. 0.  ", 4, 0, true},
    {"a digit replaces a selection", U"15.01.06", U"<R><R><R><S-END>9", "15.9_.__", "15. 9.  ", 4,
     0, true},
    {"a refused key keeps the selection", U"15.01.06", U"<ALL>x<DEL>", "__.__.__", "  .  .  ", 0, 1,
     true},
    {"moving is not a change", U"15.01.06", U"<R><END><HOME><S-END><L>", "15.01.06", "15.01.06", 0,
     0, false},
};

TEST(DateMaskEditing, KeySequences)
{
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        // A fresh box for each row, since the cursor, the selection and the remembered step would
        // otherwise carry over.
        DateMaskRules box(U'.');
        box.setText(c.start);
        box.focusEntered();
        EXPECT_EQ(Play(box, c.script), c.beeps);
        EXPECT_EQ(Shown(box), c.shown);
        EXPECT_EQ(ReadBack(box), c.read);
        EXPECT_EQ(box.cursor(), c.cursor);
        // Whatever a script selected must be gone by its end: deleted, typed over or given up by a
        // move.
        EXPECT_EQ(box.selectionLength(), 0);
        EXPECT_EQ(box.modified(), c.modified);
    }
}

TEST(DateMaskEditing, CursorAndSelection)
{
    // Shift moves one end and leaves the other where the selection began: from 0, two steps right
    // and one left leave one character selected. selectionStart is the lower end even when the
    // cursor is there, as after <END><S-HOME>. Without shift, left and right first drop a
    // selection and go to its near edge, so <ALL><L> ends at 0 and <ALL><R> at 8.
    const struct {
        const char32_t* script;
        int cursor, selectionStart, selectionLength;
    } cases[] = {
        {U"<L>", 0, 0, 0},
        {U"<END><R>", 8, 8, 0},
        {U"<S-R><S-R>", 2, 0, 2},
        {U"<S-R><S-R><S-L>", 1, 0, 1},
        {U"<R><R><S-R><S-HOME>", 0, 0, 2},
        {U"<END><S-HOME>", 0, 0, 8},
        {U"<ALL>", 8, 0, 8},
        {U"<ALL><L>", 0, 0, 0},
        {U"<ALL><R>", 8, 8, 0},
        {U"<R><S-R><S-R><L>", 1, 1, 0},
        {U"<R><S-R><S-R><R>", 3, 3, 0},
        {U"<ALL><HOME>", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf32ToUtf8(c.script));
        DateMaskRules box = DefaultBox();
        EXPECT_EQ(Play(box, c.script), 0);
        EXPECT_EQ(box.cursor(), c.cursor);
        EXPECT_EQ(box.selectionStart(), c.selectionStart);
        EXPECT_EQ(box.selectionLength(), c.selectionLength);
    }
}

TEST(DateMaskEditing, MouseSelectionIsClampedToTheBox)
{
    DateMaskRules box = DefaultBox();
    // The cursor end and the fixed end are limited separately: 20 becomes 8 and -3 becomes 0,
    // which selects the whole box. The digit typed next therefore clears everything before it goes
    // in.
    box.setCursor(20, -3);
    EXPECT_EQ(box.cursor(), 8);
    EXPECT_EQ(box.selectionStart(), 0);
    EXPECT_EQ(box.selectionLength(), 8);
    EXPECT_EQ(Play(box, U"4"), 0);
    EXPECT_EQ(Shown(box), "4_.__.__");
}

TEST(DateMaskEditing, PasteStopsAtTheFirstRefusedCharacter)
{
    DateMaskRules box = DefaultBox();
    box.press(Key::SelectAll);
    // The first digit clears the selection, and the four digits leave the cursor at 6, the start
    // of the year.
    EXPECT_TRUE(box.typeText(U"0702"));
    EXPECT_EQ(Shown(box), "07.02.__");
    // What came before the refused character stays: 1 goes to place 6, x is refused and 9 is never
    // tried, so the cursor stops at 7.
    EXPECT_FALSE(box.typeText(U"1x9"));
    EXPECT_EQ(Shown(box), "07.02.1_");
    EXPECT_EQ(box.cursor(), 7);
}

// ---- Text set by the program ----

TEST(DateMaskText, ProgramTextIsKeptAsGiven)
{
    // Characters go in by place and are not checked. Longer text is cut at eight, so "15.01.2006"
    // becomes "15.01.20" and its year would be read as 20; shorter text is filled up from the
    // mask. Blanks are shown as "_", like empty places.
    const struct {
        const char32_t* given;
        const char* shown;
        const char* read;
    } cases[] = {
        {U"15.01.06", "15.01.06", "15.01.06"},   {U"15/01/06", "15/01/06", "15/01/06"},
        {U"15.01.2006", "15.01.20", "15.01.20"}, {U"1", "1_.__.__", " 1.  .  "},
        {U"", "__.__.__", "  .  .  "},           {U"1_. 2._6", "1_._2._6", " 1. 2. 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        DateMaskRules box(U'.');
        box.setText(c.given);
        EXPECT_EQ(Shown(box), c.shown);
        EXPECT_EQ(ReadBack(box), c.read);
        EXPECT_FALSE(box.modified());
    }
}

// The design text keeps its "." where the locale uses "/": unchanged it is no
// date, and the first edit puts the locale's separators in.
TEST(DateMaskText, ForeignSeparatorsLastUntilTheFirstEdit)
{
    DateMaskRules box = DefaultBox(U'/');
    EXPECT_EQ(Shown(box), "15.01.06");
    // The dot is refused, and a refused key is no edit, so the foreign separators stay.
    EXPECT_EQ(Play(box, U"<END><L><L>."), 1);
    EXPECT_EQ(Shown(box), "15.01.06");
    EXPECT_THROW(StrToDate(ReadBack(box), DateOrder::DMY, U'/', 2025), EConvertError);

    // The 1 replaces a 1, so no digit changes, but the key still counts as an edit and rewrites
    // both separators. The text is then a date in this locale.
    EXPECT_EQ(Play(box, U"<HOME>1"), 0);
    EXPECT_EQ(Shown(box), "15/01/06");
    EXPECT_EQ(StrToDate(ReadBack(box), DateOrder::DMY, U'/', 2025), EncodeDate(2006, 1, 15));
}

TEST(DateMaskText, LocaleChangeRewritesTheSeparators)
{
    DateMaskRules box = DefaultBox();
    // The separators change at once, and since the user did nothing the box stays unmodified.
    box.setSeparator(U'-');
    EXPECT_EQ(Shown(box), "15-01-06");
    EXPECT_FALSE(box.modified());
    // The dot is now the foreign character and gives the one beep; the new separator jumps from
    // the day to the month.
    EXPECT_EQ(Play(box, U".<HOME>-"), 1);
    EXPECT_EQ(box.cursor(), 3);
}

TEST(DateMaskText, NonAsciiSeparator)
{
    // One character here but two bytes in UTF-8; places in the box are counted in characters, so
    // the cursor and the mask work as they do with a dot.
    const char32_t dot = U'\u00b7';
    DateMaskRules box(dot);
    box.setText(U"");
    EXPECT_EQ(Shown(box), "__\u00b7__\u00b7__");
    // The closing "." is not this box's separator and is the one key refused.
    EXPECT_EQ(Play(box, U"3\u00b74\u00b726."), 1);
    EXPECT_EQ(Shown(box), "3_\u00b74_\u00b726");
    EXPECT_EQ(ReadBack(box), " 3\u00b7 4\u00b726");
    EXPECT_EQ(StrToDate(ReadBack(box), DateOrder::DMY, dot, 2025), EncodeDate(2026, 4, 3));
}

// ---- Escape and leaving the box ----

TEST(DateMaskFocus, EscapeRestoresTheTextFromWhenTheFocusCameIn)
{
    DateMaskRules box = DefaultBox();
    Play(box, U"2");
    box.focusEntered(); // the focus went away and came back
    // From the end, two backspaces clear both digits of the year.
    Play(box, U"<END><BS><BS>");
    EXPECT_EQ(Shown(box), "25.01.__");
    EXPECT_FALSE(box.checkOnLeave());

    EXPECT_TRUE(box.escape());
    // Back to 25, not to the 15 of the first focus: coming in again replaced the saved text.
    EXPECT_EQ(Shown(box), "25.01.06");
    EXPECT_FALSE(box.modified());
    EXPECT_TRUE(box.checkOnLeave());
    // The text is already restored, so a second call has nothing to undo and says so by returning
    // false.
    EXPECT_FALSE(box.escape());
    EXPECT_EQ(Shown(box), "25.01.06");
}

TEST(DateMaskFocus, EscapeWithoutAChangeDoesNothing)
{
    DateMaskRules box = DefaultBox();
    // Moves and selections only. escape must leave the selection alone as well as the text.
    Play(box, U"<R><R><R><S-R>");
    EXPECT_FALSE(box.escape());
    EXPECT_EQ(Shown(box), "15.01.06");
    EXPECT_EQ(box.selectionLength(), 1);
}

TEST(DateMaskFocus, EscapeRestoresProgramTextSetAfterFocus)
{
    DateMaskRules box = DefaultBox();
    // Text set while the box has the focus also becomes what escape restores; otherwise 15.01.06
    // would come back.
    box.setText(U"01.02.03");
    Play(box, U"<ALL><DEL>");
    EXPECT_TRUE(box.escape());
    EXPECT_EQ(Shown(box), "01.02.03");
}

TEST(DateMaskFocus, LeavingIsCheckedOnTheYearOnly)
{
    // Once the user has edited anything, both digits of the year must be there. In the third row
    // the edit is in the day, yet the year the program left empty now counts. A missing day digit
    // does not hold the user back. In the last row the two dots only move, to 3 and then 6, so day
    // and month keep their digits.
    const struct {
        const char32_t* start;
        const char32_t* script;
        bool mayLeave;
    } cases[] = {
        {U"15.01.06", U"", true},
        {U"15.01.__", U"", true}, // the program's text is not checked
        {U"15.01.__", U"<HOME><DEL>", false},
        {U"15.01.06", U"<END><BS>", false},
        {U"15.01.06", U"<END><L><L><DEL>", false},
        {U"15.01.06", U"<END><BS>5", true},
        {U"15.01.06", U"<HOME><DEL><DEL>", true},
        {U"15.01.06", U"<ALL><BS>", false},
        {U"15.01.06", U"<ALL>..06", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf32ToUtf8(std::u32string(c.start) + U" " + c.script));
        DateMaskRules box(U'.');
        box.setText(c.start);
        box.focusEntered();
        // The beeps are not compared here, only whether the box may be left.
        Play(box, c.script);
        EXPECT_EQ(box.checkOnLeave(), c.mayLeave);
    }
}

// With the day deleted the box lets the focus go, and the date read from it
// is then refused.
TEST(DateMaskFocus, EmptyDayPassesTheBoxButIsNoDate)
{
    DateMaskRules box = DefaultBox();
    // Delete leaves the cursor where it is, so a step right is needed to reach the second digit of
    // the day.
    Play(box, U"<DEL><R><DEL>");
    EXPECT_TRUE(box.checkOnLeave());
    EXPECT_EQ(ReadBack(box), "  .01.06");
    EXPECT_THROW(StrToDate(ReadBack(box), DateOrder::DMY, U'.', 2025), EConvertError);
}

// ---- What a screen reader says about the box ----

TEST(DateMaskHint, FieldsInTheLocalesOrder)
{
    // The letters and the words follow the same order, with the locale's separator between the
    // letters only. The year has two letters because the box holds two digits for it.
    EXPECT_EQ(DateMaskFormatHint(DateOrder::DMY, U'.'), "формат: ДД.ММ.ГГ (день, месяц, год)");
    EXPECT_EQ(DateMaskFormatHint(DateOrder::MDY, U'/'), "формат: ММ/ДД/ГГ (месяц, день, год)");
    EXPECT_EQ(DateMaskFormatHint(DateOrder::YMD, U'\u00b7'),
              "формат: ГГ\u00b7ММ\u00b7ДД (год, месяц, день)");
}

} // namespace
