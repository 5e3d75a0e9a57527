// The console model on a scripted backend: placement, wrapping, scrolling, line
// input and key waits, read back from the cells.
#include <gtest/gtest.h>

#include <string>

#include "textio/console.h"
#include "textio/scripted_backend.h"

namespace pellion {
namespace {

// Attribute bytes hold the background in the high four bits and the foreground in the low four:
// white 15 on blue 1 gives 1 * 16 + 15 = 0x1F.
constexpr unsigned char WhiteOnBlue = 0x1F;
constexpr unsigned char YellowOnBlue = 0x1E;

// GoogleTest builds a new fixture for each test, so each starts with a blank screen, the cursor at
// row 1, column 1, and an empty key script. Keys must be queued on the backend before the console
// call that reads them, because nothing can add them while that call runs.
class ConsoleTest : public ::testing::Test {
  protected:
    ConsoleTest() : console(backend) {}

    // Row r filled with its own letter, so a scroll shows which row went where.
    void fill_rows_with_letters() {
        // The letters repeat after 26 rows: row 27 is 'A' again and row 40 is 'N', (40 - 1) % 26 =
        // 13. Five characters per row leave the bottom row unfilled, so this sets up no pending
        // wrap.
        for (int row = 1; row <= console.rows(); ++row) {
            console.locate(row, 1);
            console.print_text(std::string(5, static_cast<char>('A' + (row - 1) % 26)));
        }
    }

    // Must stay declared before console: members are built in declaration order and the console's
    // constructor takes the backend. Destruction runs the other way, so the backend also outlives
    // the console.
    ScriptedBackend backend;
    Console console;
};

std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

TEST_F(ConsoleTest, StartsAsABlankGreyOnBlackGridOf85By40) {
    EXPECT_EQ(console.columns(), 85);
    EXPECT_EQ(console.rows(), 40);
    EXPECT_EQ(console.foreground(), 7);
    EXPECT_EQ(console.background(), 0);
    EXPECT_EQ(console.cursor_row(), 1);
    EXPECT_EQ(console.cursor_column(), 1);
    // Rows and columns count from 1, so this is the bottom right cell. Grey 7 on black 0 is
    // attribute 0x07.
    EXPECT_EQ(console.cell(40, 85), (Console::Cell{' ', 0x07}));
}

TEST_F(ConsoleTest, LocateKeepsACoordinateThatIsOutOfRange) {
    struct Case {
        int row, column, expected_row, expected_column;
    };
    const Case cases[] = {
        {3, 0, 3, 40},                      // column 0 leaves the column alone
        {0, 5, 9, 5},                       // row 0 likewise
        {41, 86, 9, 40},                    // one past the bottom and the right edge
        {-1, -1, 9, 40}, {40, 85, 40, 85},  // the last cell is in range
    };
    // Each case starts again from row 9, column 40, so a coordinate that was left alone shows up
    // as 9 or 40. Row and column are judged separately: {0, 5} keeps row 9 and still moves to
    // column 5.
    for (const Case& c : cases) {
        console.locate(9, 40);
        console.locate(c.row, c.column);
        EXPECT_EQ(console.cursor_row(), c.expected_row) << c.row << "," << c.column;
        EXPECT_EQ(console.cursor_column(), c.expected_column) << c.row << "," << c.column;
    }
}

TEST_F(ConsoleTest, SetColourKeepsValuesOutsideTheRangeAndOldTextItsColour) {
    console.set_colour(15, 1);
    console.print_text("ab");
    // The -1 keeps background 1 while the foreground changes, so the next character gets 1 * 16 +
    // 14 = 0x1E. The two cells already written must not follow the change.
    console.set_colour(14, -1);
    EXPECT_EQ(console.foreground(), 14);
    EXPECT_EQ(console.background(), 1);
    console.print_text("c");
    EXPECT_EQ(console.cell(1, 1), (Console::Cell{'a', WhiteOnBlue}));
    EXPECT_EQ(console.cell(1, 2), (Console::Cell{'b', WhiteOnBlue}));
    EXPECT_EQ(console.cell(1, 3), (Console::Cell{'c', YellowOnBlue}));

    // 16 is one past the last colour, so neither argument has any effect; the call below shows
    // that 0 and 15 themselves are accepted.
    console.set_colour(16, 99);
    EXPECT_EQ(console.foreground(), 14);
    EXPECT_EQ(console.background(), 1);
    console.set_colour(0, 15);
    EXPECT_EQ(console.foreground(), 0);
    EXPECT_EQ(console.background(), 15);
}

TEST_F(ConsoleTest, ClearScreenBlanksInTheCurrentColoursAndHomesTheCursor) {
    console.print_text("text");
    console.set_colour(15, 1);
    console.locate(40, 1);
    // Filling the bottom row leaves a scroll waiting, which the clear has to cancel along with
    // blanking the cells. Otherwise the first character printed afterwards would move the fresh
    // screen up.
    console.print_text(std::string(85, 'x'));
    ASSERT_TRUE(console.wrap_pending());
    console.clear_screen();
    EXPECT_FALSE(console.wrap_pending());
    EXPECT_EQ(console.cursor_row(), 1);
    EXPECT_EQ(console.cursor_column(), 1);
    for (int row : {1, 20, 40}) {
        EXPECT_EQ(console.row_text(row), blanks(85));
        EXPECT_EQ(console.cell(row, 85).attribute, WhiteOnBlue);
    }
    // No scroll is left over for the next character.
    console.print_text("a");
    EXPECT_EQ(console.cell(1, 1).character, 'a');
}

TEST_F(ConsoleTest, PrintTextPlacesControlCharactersAsTheyAre) {
    // The length 7 is passed because the text contains a NUL, at which the constructor taking only
    // a pointer would stop. Each of the seven bytes takes one cell, so the cursor ends at column 8
    // of the same row.
    console.print_text(std::string("a\r\n\tb\0c", 7));
    const std::string expected("a\r\n\tb\0c", 7);
    EXPECT_EQ(console.row_text(1).substr(0, 7), expected);
    EXPECT_EQ(console.cursor_row(), 1);
    EXPECT_EQ(console.cursor_column(), 8);
}

// Away from the bottom row the wrap happens at once: the 85th character already puts the cursor on
// row 11. The end of line then starts from there, which is why row 11 stays empty and the cursor
// reaches row 12.
TEST_F(ConsoleTest, AFullRowWrapsAndAnEndLineLeavesOneEmptyRow) {
    console.locate(10, 1);
    console.print_text(std::string(85, 'x'));
    EXPECT_EQ(console.cursor_row(), 11);
    EXPECT_EQ(console.cursor_column(), 1);
    EXPECT_FALSE(console.wrap_pending());
    console.end_line();
    EXPECT_EQ(console.row_text(10), std::string(85, 'x'));
    EXPECT_EQ(console.row_text(11), blanks(85));
    EXPECT_EQ(console.cursor_row(), 12);
    EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(ConsoleTest, TextLongerThanARowContinuesOnTheNext) {
    console.locate(5, 80);
    console.print_text("0123456789");
    // Columns 80 to 85 take six characters.
    EXPECT_EQ(console.row_text(5).substr(79), "012345");
    // row_text returns a string indexed from 0, so substr(79) above begins at column 80. The
    // remaining four characters take columns 1 to 4 here.
    EXPECT_EQ(console.row_text(6).substr(0, 5), "6789 ");
    EXPECT_EQ(console.cursor_row(), 6);
    EXPECT_EQ(console.cursor_column(), 5);
}

TEST_F(ConsoleTest, FillingTheBottomRowDefersTheScrollToTheNextCharacter) {
    fill_rows_with_letters();
    console.set_colour(15, 1);
    console.locate(40, 1);
    console.print_text(std::string(85, 'z'));
    // Nothing moved yet.
    EXPECT_TRUE(console.wrap_pending());
    // The cursor already reads column 1 although row 40 is still full, so its position alone does
    // not tell this state from a fresh bottom row; wrap_pending does.
    EXPECT_EQ(console.cursor_row(), 40);
    EXPECT_EQ(console.cursor_column(), 1);
    EXPECT_EQ(console.row_text(1).substr(0, 5), "AAAAA");
    EXPECT_EQ(console.row_text(40), std::string(85, 'z'));

    console.print_text("q");
    EXPECT_FALSE(console.wrap_pending());
    EXPECT_EQ(console.row_text(1).substr(0, 5), "BBBBB");
    EXPECT_EQ(console.row_text(39), std::string(85, 'z'));
    // The deferred scroll runs before the character is placed, so "q" lands in a new bottom row.
    // That row is blanked in the colours in force at the scroll, as its last cell shows.
    EXPECT_EQ(console.row_text(40), "q" + blanks(84));
    EXPECT_EQ(console.cell(40, 85).attribute, WhiteOnBlue);
    EXPECT_EQ(console.cursor_row(), 40);
    EXPECT_EQ(console.cursor_column(), 2);
}

TEST_F(ConsoleTest, EndLineOnTheBottomRowScrollsAndBlanksItInTheCurrentColours) {
    fill_rows_with_letters();
    console.locate(40, 3);
    console.set_colour(14, 1);
    console.end_line();
    EXPECT_EQ(console.cursor_row(), 40);
    EXPECT_EQ(console.cursor_column(), 1);
    EXPECT_EQ(console.row_text(1).substr(0, 5), "BBBBB");
    EXPECT_EQ(console.row_text(39).substr(0, 5), "NNNNN");  // row 40 held the 14th letter
    // A scroll moves attributes with their characters. The colour was changed after the letters
    // were printed, so the old bottom row keeps 0x07 and the new one alone is yellow on blue.
    EXPECT_EQ(console.cell(39, 1).attribute, 0x07);
    EXPECT_EQ(console.row_text(40), blanks(85));
    EXPECT_EQ(console.cell(40, 1).attribute, YellowOnBlue);
    EXPECT_EQ(console.cell(40, 85).attribute, YellowOnBlue);
}

// The wrap still owed by the full row and the line end itself each cost one scroll. The row of 'z'
// therefore goes from 40 to 38, and the 'C' of row 3 reaches row 1.
TEST_F(ConsoleTest, EndLineWithAPendingWrapScrollsTwice) {
    fill_rows_with_letters();
    console.locate(40, 1);
    console.print_text(std::string(85, 'z'));
    console.end_line();
    EXPECT_FALSE(console.wrap_pending());
    EXPECT_EQ(console.row_text(1).substr(0, 5), "CCCCC");
    EXPECT_EQ(console.row_text(38), std::string(85, 'z'));
    EXPECT_EQ(console.row_text(39), blanks(85));
    EXPECT_EQ(console.row_text(40), blanks(85));
    EXPECT_EQ(console.cursor_row(), 40);
    EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(ConsoleTest, LocateDropsThePendingWrap) {
    fill_rows_with_letters();
    console.locate(40, 1);
    console.print_text(std::string(85, 'z'));
    // Column 0 keeps the current column, which is 1 after the full row. Even a locate that leaves
    // one coordinate alone cancels the wrap, so "q" goes to row 20 and row 1 still shows 'A'.
    console.locate(20, 0);
    EXPECT_FALSE(console.wrap_pending());
    console.print_text("q");
    EXPECT_EQ(console.row_text(1).substr(0, 5), "AAAAA");
    EXPECT_EQ(console.cell(20, 1).character, 'q');
}

TEST_F(ConsoleTest, TabToPrintsBlanksUpToTheColumn) {
    struct Case {
        int from_column, to_column, expected_row, expected_column;
        std::string row_5, row_6;
    };
    // A target to the right is reached on the same row: from 1 to 9 prints 8 blanks. A target left
    // of the cursor is reached on the next row, so from 12 to 9 leaves row 5 alone and blanks
    // columns 1 to 8 of row 6. Being there already, or a target below 1, prints nothing.
    const Case cases[] = {
        {1, 9, 5, 9, blanks(8) + std::string(77, '.'), std::string(85, '.')},
        {12, 9, 6, 9, std::string(85, '.'), blanks(8) + std::string(77, '.')},
        {9, 9, 5, 9, std::string(85, '.'), std::string(85, '.')},
        {3, 0, 5, 3, std::string(85, '.'), std::string(85, '.')},
        {3, -4, 5, 3, std::string(85, '.'), std::string(85, '.')},
    };
    for (const Case& c : cases) {
        console.clear_screen();
        // The dots make printed blanks visible; on an empty screen a tab that wrote blanks would
        // look the same as one that merely moved the cursor.
        for (int row : {5, 6}) {
            console.locate(row, 1);
            console.print_text(std::string(85, '.'));
        }
        console.locate(5, c.from_column);
        console.tab_to(c.to_column);
        EXPECT_EQ(console.row_text(5), c.row_5) << c.from_column << " -> " << c.to_column;
        EXPECT_EQ(console.row_text(6), c.row_6) << c.from_column << " -> " << c.to_column;
        EXPECT_EQ(console.cursor_row(), c.expected_row) << c.from_column << " -> " << c.to_column;
        EXPECT_EQ(console.cursor_column(), c.expected_column)
            << c.from_column << " -> " << c.to_column;
    }
}

TEST_F(ConsoleTest, TabToBeyondTheLastColumnStopsThere) {
    console.locate(2, 80);
    // The target is clipped to column 85, and the blanks stop just before it. Filling column 85 as
    // well would wrap the cursor to row 3.
    console.tab_to(200);
    EXPECT_EQ(console.cursor_row(), 2);
    EXPECT_EQ(console.cursor_column(), 85);
    EXPECT_EQ(console.row_text(3), blanks(85));
}

TEST_F(ConsoleTest, ReadLineEditsWithBackspaceAndEndsTheLineOnEnter) {
    console.locate(9, 10);
    // The Backspace removes "b" from both the result and the screen, so "c" takes over its column
    // 11 and column 12 stays blank.
    backend.type("ab\bc\r");
    EXPECT_EQ(console.read_line(), "ac");
    EXPECT_EQ(console.row_text(9).substr(9, 3), "ac ");
    EXPECT_EQ(console.cursor_row(), 10);
    EXPECT_EQ(console.cursor_column(), 1);
    EXPECT_EQ(backend.pending(), 0u);
    // Just a lower bound, so the test does not depend on how often the screen is shown per key.
    EXPECT_GE(backend.shows(), 1);
}

TEST_F(ConsoleTest, ReadLineOfEnterAloneIsEmpty) {
    backend.type("\r");
    EXPECT_EQ(console.read_line(), "");
    EXPECT_EQ(console.cursor_row(), 2);
    EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(ConsoleTest, ReadLineIgnoresBackspaceOnAnEmptyLine) {
    console.locate(9, 10);
    console.print_text("->");
    // Backspace may go back no further than where the input began; without that limit these two
    // would erase the "->" prompt printed before it.
    backend.type("\b\bx\r");
    EXPECT_EQ(console.read_line(), "x");
    EXPECT_EQ(console.row_text(9).substr(9, 3), "->x");
}

TEST_F(ConsoleTest, BackspaceAtColumnOneCrossesToTheRowAbove) {
    console.set_colour(15, 1);
    // "a" takes column 84, "b" column 85, and "c" the first column of row 10. The first Backspace
    // removes "c"; the second must go from row 10, column 1 back to row 9, column 85 to remove
    // "b".
    console.locate(9, 84);
    backend.type("abc");
    backend.type("\b\b");
    backend.type("\r");
    EXPECT_EQ(console.read_line(), "a");
    EXPECT_EQ(console.row_text(9).substr(83), "a ");
    EXPECT_EQ(console.cell(9, 85).attribute, WhiteOnBlue);
    EXPECT_EQ(console.row_text(10).substr(0, 1), " ");
    // Enter ended the line from column 85 of row 9.
    EXPECT_EQ(console.cursor_row(), 10);
    EXPECT_EQ(console.cursor_column(), 1);
}

// On the bottom row a full line has not moved yet, so the cursor reads row 40, column 1 while the
// last character is in column 85 of that same row. Backspace has to step there and not to the row
// above.
TEST_F(ConsoleTest, BackspaceWithAPendingWrapStepsOntoTheLastCell) {
    fill_rows_with_letters();
    console.locate(40, 84);
    backend.type("ab");
    backend.type("\b");
    backend.type("c");
    backend.type("\r");
    EXPECT_EQ(console.read_line(), "ac");
    // "ab" filled the bottom row; the Backspace undid the wrap without a scroll,
    // "c" filled it again and Enter made the two deferred scrolls.
    EXPECT_EQ(console.row_text(1).substr(0, 5), "CCCCC");
    EXPECT_EQ(console.row_text(38).substr(83), "ac");
    EXPECT_EQ(console.row_text(39), blanks(85));
    EXPECT_EQ(console.cursor_row(), 40);
    EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(ConsoleTest, BackspaceAfterAPendingWrapDoesNotScroll) {
    fill_rows_with_letters();
    console.locate(40, 85);
    backend.type("a\b");
    // No Enter is scripted, so the read runs out of keys and throws. That leaves the screen as it
    // was right after the Backspace, before the scrolls an Enter would cause.
    EXPECT_THROW(console.read_line(), ScriptExhausted);
    EXPECT_FALSE(console.wrap_pending());
    EXPECT_EQ(console.row_text(1).substr(0, 5), "AAAAA");
    EXPECT_EQ(console.cell(40, 85).character, ' ');
    EXPECT_EQ(console.cursor_row(), 40);
    EXPECT_EQ(console.cursor_column(), 85);
}

TEST_F(ConsoleTest, ReadLineIgnoresControlCharactersExtendedKeysAndTheMouse) {
    backend.type("a\t");
    backend.type(std::string(1, '\x1b'));
    // Built by count because the literal "\0" passed as a C string would be empty and type
    // nothing.
    backend.type(std::string(1, '\0'));
    backend.type("\x03\x1f");
    backend.push(KeyEvent::extended(scan_code::Left));
    backend.push(KeyEvent::extended(scan_code::Up));
    backend.push(KeyEvent::left_button_release());
    // The blank, the tilde and a byte above 0x7F are kept, which separates them from the control
    // characters dropped above.
    backend.type(" \xe9~\r");
    EXPECT_EQ(console.read_line(), "a \xe9~");
    EXPECT_EQ(console.row_text(1).substr(0, 5), "a \xe9~ ");
}

TEST_F(ConsoleTest, ReadLineTakesTenThousandCharactersAtMost) {
    // 10,000 characters need 117 full rows and part of another on a 40-row screen, so most of them
    // scroll away. The line returned cannot be rebuilt from the cells and has to be kept apart
    // from them.
    backend.type(std::string(Console::MaxLineLength, 'x'));
    backend.type("yz\b\r");
    const std::string line = console.read_line();
    // The 10,001st and later are dropped; Backspace still removes the last one kept.
    EXPECT_EQ(line, std::string(Console::MaxLineLength - 1, 'x'));
}

TEST_F(ConsoleTest, WaitKeyReturnsEventsTypedAheadInTheirTextForm) {
    backend.type("q");
    backend.type(std::string(1, '\0'));
    backend.push(KeyEvent::extended(scan_code::F1));
    backend.push(KeyEvent::left_button_release());
    backend.type("\r");
    EXPECT_EQ(console.wait_key(), "q");
    EXPECT_EQ(console.wait_key(), std::string(1, '\0'));
    // An extended key is a NUL followed by its scan code, so its length of two distinguishes it
    // from the typed NUL, which is a single byte. The explicit lengths keep these NULs in the
    // expected strings.
    EXPECT_EQ(console.wait_key(), std::string("\0\x3b", 2));
    EXPECT_EQ(console.wait_key(), std::string("\xff\xff\x02\x01", 4));
    EXPECT_EQ(console.wait_key(), "\r");
    EXPECT_THROW(console.wait_key(), ScriptExhausted);
    // A key wait writes nothing.
    EXPECT_EQ(console.row_text(1), blanks(85));
    EXPECT_EQ(console.cursor_column(), 1);
}

// After a request to leave, line reads and key waits return at once without
// asking the backend again, so the keys still queued behind it are never read.
TEST_F(ConsoleTest, ALeaveRequestEndsEveryLaterInputAtOnce) {
    backend.type("half typed");
    backend.push(KeyEvent::leave());
    backend.type("5, 25\r");
    // A queued request does not count until an input call reads it. When that happens, the text
    // typed so far is discarded and the result is empty.
    EXPECT_FALSE(console.leave_requested());
    EXPECT_EQ(console.read_line(), "");
    EXPECT_TRUE(console.leave_requested());
    const int waits = backend.key_waits();
    EXPECT_EQ(console.wait_key(), "");
    EXPECT_EQ(console.read_line(), "");
    EXPECT_EQ(backend.key_waits(), waits);
    // The six keys are "5, 25" and the Enter, all still queued.
    EXPECT_EQ(backend.pending(), 6u);

    // The request also ends a key wait, and the line input after it.
    ScriptedBackend waiting;
    // A second console is needed because the request stays in force on the first one, where a key
    // wait would no longer reach the backend.
    Console other(waiting);
    waiting.push(KeyEvent::leave());
    EXPECT_EQ(other.wait_key(), "");
    EXPECT_EQ(other.read_line(), "");
    EXPECT_EQ(waiting.key_waits(), 1);
}

TEST_F(ConsoleTest, PrintNumberPrintsTheDefaultTextWithItsTrailingBlank) {
    console.print_text("[");
    console.print_number(5.0);
    console.print_number(std::int64_t{-3});
    console.print_text("]");
    // The positive number has a blank in the place of its sign, giving " 5 ", and the negative one
    // gives "-3 ". With the brackets that makes eight characters.
    EXPECT_EQ(console.row_text(1).substr(0, 8), "[ 5 -3 ]");
}

TEST_F(ConsoleTest, SetScreenSizeResizesAndClearsInTheCurrentColours) {
    console.set_colour(15, 1);
    console.print_text("gone");
    console.set_screen_size(20, 5);
    EXPECT_EQ(console.columns(), 20);
    EXPECT_EQ(console.rows(), 5);
    EXPECT_EQ(console.cursor_row(), 1);
    EXPECT_EQ(console.cursor_column(), 1);
    EXPECT_EQ(console.row_text(1), blanks(20));
    EXPECT_EQ(console.cell(5, 20).attribute, WhiteOnBlue);
    // Printing two characters from the new last cell checks that wrapping and scrolling use the
    // new size: "a" fills row 5, and "b" scrolls it to row 4.
    console.locate(5, 20);
    console.print_text("ab");
    EXPECT_EQ(console.row_text(4).substr(19), "a");
    EXPECT_EQ(console.row_text(5), "b" + blanks(19));

    // One size out of range rejects the whole call: the valid 10 rows are not taken either. This
    // differs from locate and set_colour, which judge each argument separately.
    console.set_screen_size(0, 10);
    EXPECT_EQ(console.columns(), 20);
    EXPECT_EQ(console.rows(), 5);
}

TEST_F(ConsoleTest, SettingsAndTheBeepGoToTheBackend) {
    console.set_title("Pellion \xe9");
    console.set_mouse_reporting(true);
    console.beep();
    console.beep();
    EXPECT_EQ(backend.title(), "Pellion \xe9");
    EXPECT_TRUE(backend.mouse_reporting());
    EXPECT_EQ(backend.beeps(), 2);
}

TEST(CentredWindowPosition, TruncatesTowardZero) {
    struct Case {
        PixelSize window;
        PixelRect area;
        PixelPoint expected;
    };
    // The position is the area's corner plus half the difference in size, and the half is
    // truncated before the corner is added. In the second case (700 - 705) / 2 = -2.5 becomes -2,
    // giving 100 - 2 = 98; rounding down would give 97. In the third, (500 - 507) / 2 = -3.5
    // becomes -3.
    const Case cases[] = {
        {{701, 500}, {0, 0, 1920, 1040}, {609, 270}},
        {{705, 500}, {100, 40, 700, 600}, {98, 90}},      // 5 px narrower: left - 2
        {{705, 507}, {-1920, 0, 700, 500}, {-1922, -3}},  // a monitor left of the primary one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centred_window_position(c.window, c.area), c.expected)
            << c.window.width << "x" << c.window.height;
    }
}

}  // namespace
}  // namespace pellion
