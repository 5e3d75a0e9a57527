// Fixed-length records and carriage-return text lines.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "refdata/record_file.h"
#include "refdata/text_lines.h"
#include "test_refdata_fixtures.h"

namespace pellion {
namespace {

using fixture::TempDir;
using fixture::write_file;

// The length is passed explicitly because the buffer has no terminator and may hold NULs, which
// must stay in the comparison.
std::string text_of(const std::array<char, 5>& buffer) {
    return std::string(buffer.data(), buffer.size());
}

TEST(RecordFile, RecordNStartsAtByteNMinusOneTimesLengthAndZeroFillsPastTheEnd) {
    TempDir dir;
    write_file(dir / "f.bin", "AAAAABBBBBCC");  // two whole records and two bytes of a third
    RecordFile file(dir / "f.bin", 5);
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(file.size_in_bytes(), 12u);

    std::array<char, 5> buffer{};
    // Starts from bytes that are neither file data nor zeros, so a position the reader failed to
    // write would show.
    buffer.fill('x');
    EXPECT_EQ(file.read(2, buffer), 5u);
    EXPECT_EQ(text_of(buffer), "BBBBB");
    EXPECT_EQ(file.read(1, buffer), 5u);
    EXPECT_EQ(text_of(buffer), "AAAAA");
    // Record 3 starts at byte 10 of 12. The return value counts the two bytes that came from the
    // file, and the other three places are zeroed over the old contents.
    EXPECT_EQ(file.read(3, buffer), 2u);
    EXPECT_EQ(text_of(buffer), std::string("CC\0\0\0", 5));
    EXPECT_EQ(file.read(4, buffer), 0u);
    EXPECT_EQ(text_of(buffer), std::string(5, '\0'));
    // The offset is 9,999,999,995 bytes, more than 32 bits can hold. It must count as past the end
    // and not wrap round to a real record.
    EXPECT_EQ(file.read(2'000'000'000, buffer), 0u);
    EXPECT_EQ(text_of(buffer), std::string(5, '\0'));
    // Reads that found nothing are counted too: records 2, 1, 3, 4 and the huge one.
    EXPECT_EQ(file.reads(), 5u);
}

TEST(RecordFile, SequentialReadsFollowTheLastRecordAndRecordZeroPositionsAtOne) {
    TempDir dir;
    write_file(dir / "f.bin", "AAAAABBBBBCCCCC");
    RecordFile file(dir / "f.bin", 5);
    std::array<char, 5> buffer{};

    EXPECT_EQ(file.read(0, buffer), 0u);  // no record 0, and no error
    file.read_next(buffer);
    EXPECT_EQ(text_of(buffer), "AAAAA");
    file.read_next(buffer);
    EXPECT_EQ(text_of(buffer), "BBBBB");

    // The last record read was 2, so getting AAAAA next shows that a negative number moves the
    // position back to record 1.
    file.read(-5, buffer);
    file.read_next(buffer);
    EXPECT_EQ(text_of(buffer), "AAAAA");

    // A direct read also sets the position, so the next sequential read gives record 3. The one
    // after that is past the end and gives zeros.
    file.read(2, buffer);
    file.read_next(buffer);
    EXPECT_EQ(text_of(buffer), "CCCCC");
    file.read_next(buffer);
    EXPECT_EQ(text_of(buffer), std::string(5, '\0'));
}

TEST(RecordFile, MissingFileStaysMissingAndLeavesTheBufferAlone) {
    TempDir dir;
    RecordFile file(dir / "absent.bin", 5);
    EXPECT_FALSE(file.is_open());
    std::array<char, 5> buffer{'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(file.read(1, buffer), 0u);
    // An unopened file leaves the buffer as it was, unlike a read past the end of an open file,
    // which zeroes it. Callers must clear the buffer themselves if they need zeros.
    EXPECT_EQ(text_of(buffer), "hello");
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.bin"));
}

struct SplitCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(SplitCrLines, CarriageReturnEndsALineAndOnlyTheLineFeedRightAfterItIsSkipped) {
    // A final CR adds no empty line after it. In the blank-lines case the first CR, the CR LF pair
    // and the last CR each end one empty line, giving three. Some literals are split after \x1A
    // because the hex escape would otherwise take the following b or c as another digit.
    const std::vector<SplitCase> cases = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        {"mixed", "a\rb\r\nc\r", {"a", "b", "c"}},
        {"blank lines", "\r\r\n\r", {"", "", ""}},
        {"lone LF is text", "a\nb\rc", {"a\nb", "c"}},
        {"LF only file is one line", "a\nb\nc\n", {"a\nb\nc\n"}},
        {"LF before CR stays", "a\n\r\nb\r", {"a\n", "b"}},
        {"second LF is text", "a\r\n\nb\r", {"a", "\nb"}},
        {"last line without CR", "a\rlast", {"a", "last"}},
        {"Ctrl-Z ends the file",
         "a\rb\x1A"
         "c\rd\r",
         {"a", "b"}},
        {"Ctrl-Z at a line start",
         "a\r\x1A"
         "b\r",
         {"a"}},
        {"empty", "", {}},
        {"NUL and tab kept", std::string("a\0\tb\r", 5), {std::string("a\0\tb", 4)}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_cr_lines(c.bytes), c.lines) << c.what;
}

// The arguments are a first column, counted from 1, and a width. Columns 6 to 15 of eight
// characters give fgh, and a start beyond the end gives an empty field, not an error.
TEST(Field, TakesColumnsFromOneAndIsShorterWhereTheLineEnds) {
    EXPECT_EQ(field("abcdefgh", 1, 3), "abc");
    EXPECT_EQ(field("abcdefgh", 6, 10), "fgh");
    EXPECT_EQ(field("abcdefgh", 8, 1), "h");
    EXPECT_EQ(field("abcdefgh", 9, 4), "");
    EXPECT_EQ(field("", 1, 4), "");
}

TEST(TextLineReader, GivesEmptyLinesPastTheEndAndNoneForAMissingFile) {
    TempDir dir;
    write_file(dir / "t.dat", "one\r\ntwo\rthree");
    TextLineReader reader(dir / "t.dat", 10);
    ASSERT_TRUE(reader.is_open());
    // The last line counts although no CR ends it.
    EXPECT_EQ(reader.line_count(), 3u);
    EXPECT_EQ(reader.next_line(), "one");
    EXPECT_EQ(reader.next_line(), "two");
    EXPECT_EQ(reader.next_line(), "three");
    EXPECT_EQ(reader.next_line(), "");
    // Asking again past the end stays harmless. An empty result therefore cannot tell a blank line
    // from the end of the file; line_count can.
    EXPECT_EQ(reader.next_line(), "");

    TextLineReader missing(dir / "absent.dat", 10);
    EXPECT_FALSE(missing.is_open());
    EXPECT_EQ(missing.next_line(), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.dat"));
}

}  // namespace
}  // namespace pellion
