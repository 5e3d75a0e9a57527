#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "textio/codepage.h"

namespace pellion {
namespace {

TEST(Codepage, UnicodeOfBytes) {
    EXPECT_EQ(unicode_of('A'), U'A');
    EXPECT_EQ(unicode_of(0x00), U'\0');
    EXPECT_EQ(unicode_of(0x7F), char32_t{0x7F});
    EXPECT_EQ(unicode_of(0x80), U'\u20AC');  // euro sign
    EXPECT_EQ(unicode_of(0x8A), U'\u0160');
    EXPECT_EQ(unicode_of(0x96), U'\u2013');
    EXPECT_EQ(unicode_of(0x99), U'\u2122');
    EXPECT_EQ(unicode_of(0x9F), U'\u0178');
    EXPECT_EQ(unicode_of(0xA0), U'\u00A0');
    EXPECT_EQ(unicode_of(0xB7), U'\u00B7');
    EXPECT_EQ(unicode_of(0xFF), U'\u00FF');
    for (unsigned char hole : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(unicode_of(hole), char32_t{hole});
    }
}

TEST(Codepage, EveryByteSurvivesTheRoundTrip) {
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const auto back = byte_of(unicode_of(static_cast<unsigned char>(byte)));
        ASSERT_TRUE(back.has_value()) << byte;
        EXPECT_EQ(*back, byte);
    }
}

TEST(Codepage, CharactersWithoutAByte) {
    // U+0080 and U+0099 are C1 controls whose bytes stand for other characters.
    for (char32_t c : {char32_t{0x80}, char32_t{0x99}, char32_t{0x100}, char32_t{0x3B1},
                       char32_t{0x20AD}, char32_t{0x1F600}, char32_t{0x110000}}) {
        EXPECT_FALSE(byte_of(c).has_value()) << static_cast<unsigned>(c);
    }
}

struct Pair {
    unsigned char upper;
    unsigned char lower;
};

constexpr Pair DosLetters[] = {{0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86}, {0x90, 0x82},
                               {0x99, 0x94}, {0x9A, 0x81}, {0xA5, 0xA4}};

TEST(CaseConversion, DosLetterPairsBothWays) {
    for (const Pair& pair : DosLetters) {
        const std::string upper(1, static_cast<char>(pair.upper));
        const std::string lower(1, static_cast<char>(pair.lower));
        EXPECT_EQ(to_lower_case(upper), lower) << int{pair.upper};
        EXPECT_EQ(to_upper_case(lower), upper) << int{pair.lower};
        EXPECT_EQ(to_lower_case(lower), lower);
        EXPECT_EQ(to_upper_case(upper), upper);
    }
}

TEST(CaseConversion, OnlyLettersChange) {
    EXPECT_EQ(to_lower_case("Am-241 ZZ az"), "am-241 zz az");
    EXPECT_EQ(to_upper_case("Am-241 zz@[`{"), "AM-241 ZZ@[`{");
    // Windows-1252 letters outside the seven pairs stay as they are.
    EXPECT_EQ(to_lower_case("\xC0\xC9"), "\xC0\xC9");
    EXPECT_EQ(to_upper_case("\xE0\xE9\xFF"), "\xE0\xE9\xFF");
    EXPECT_EQ(to_lower_case(std::string_view("a\0B", 3)), std::string_view("a\0b", 3));
}

TEST(CaseConversion, MixedCase) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"tc-99m", "Tc-99M"},
        {"AM-241", "Am-241"},
        {"am-241", "Am-241"},
        {"i-131", "I-131"},
        {"h-3", "H-3"},
        {"LUNG", "Lung"},
        {"red marrow", "Red Marrow"},
        {"bone SURFACE", "Bone Surface"},
        {"", ""},
        {"  x", "  X"},
        {"\x87\x87", "\x80\x87"},  // DOS letters join words like ASCII ones
        {"a\x84"
         "b",
         "A\x84"
         "b"},
        {"\xE9t\xE9", "\xE9T\xE9"},  // a byte that is no letter starts a new word
    };
    for (const auto& [typed, shown] : cases) {
        EXPECT_EQ(mixed_case(typed), shown) << typed;
    }
}

TEST(Utf8, EightBitTextAndBack) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Am-241", "Am-241"},
        {"Os \xE9tal", "Os \xC3\xA9tal"},            // two bytes
        {"\x80 \x99", "\xE2\x82\xAC \xE2\x84\xA2"},  // euro and trade mark: three
        {std::string_view("\x81\0", 2), std::string_view("\xC2\x81\0", 3)},  // hole, NUL
    };
    for (const auto& [eight_bit, utf8] : cases) {
        EXPECT_EQ(utf8_of(eight_bit), utf8);
        EXPECT_EQ(eight_bit_of(utf8), eight_bit);
    }
    std::string four;
    append_utf8_character(four, U'\U0001F600');
    EXPECT_EQ(four, "\xF0\x9F\x98\x80");
    // No byte for it: a question mark, as the dialogue would have been given.
    EXPECT_EQ(eight_bit_of("\xCE\xB1-1"), "?-1");
    // Not UTF-8 (a lone continuation byte, an overlong form, a surrogate, a cut
    // sequence): taken byte for byte.
    for (const std::string_view bad : {"a\x80", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82"}) {
        EXPECT_EQ(eight_bit_of(bad), bad);
    }
}

// A file name that should be UTF-8 but is not: each stray byte becomes U+FFFD,
// so that the output (JSON) stays valid.
TEST(Utf8, RepairedKeepsValidSequencesAndReplacesTheRest) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"/data/\xC3\x84rger", "/data/\xC3\x84rger"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\x80z", "a\xEF\xBF\xBDz"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                    // overlong: two stray bytes
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                    // cut short
        {"\xED\xA0\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},  // a surrogate
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(repaired_utf8(c.in), c.out) << c.in;
}

// A folder's name on the 8-bit screen: one byte per character, never a
// control that the terminal would act on.
TEST(Utf8, ScreenTextOfANameHasOneSafeByteEach) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"/data/\xC3\x84rger", "/data/\xC4rger"},  // in the code page
        {"\xE2\x82\xAC 5", "\x80 5"},              // the euro sign too
        {"\xCE\xA9mega", "?mega"},                 // not in it
        {"\xF0\x9F\x98\x80", "?"},                 // one character, one mark
        {"a\x80z", "a?z"},                         // a stray byte
        {"\xE2\x82", "??"},                        // cut short
        {"a\x1B[2Jb\tc\n", "a?[2Jb?c?"},           // controls
        {"\xC2\x9B"
         "1m\x7F",
         "?1m?"},  // C1 control and DEL
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(screen_text_of(c.in), c.out) << c.in;
    // A name as the file system gives it (a path from char text is not UTF-8 on Windows).
    EXPECT_EQ(screen_text_of(std::filesystem::path(u8"/data/\u00c4rger")), "/data/\xC4rger");
}

}  // namespace
}  // namespace pellion
