/*
 * Pins down the text and number conversions of textio/numbers.h by exact results: a lenient reader
 * that takes the number at the front of a text, a strict reader for whole fields, default number
 * texts, picture formatting, and rounding and division to whole numbers. The larger tests loop
 * over a table of inputs and expected results and put the input in the failure message. The strict
 * reader is also held against the lenient one, and the lenient one against std::from_chars on
 * generated texts. Tests share constants and small helpers but no changeable state, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "textio/numbers.h"

namespace pellion {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
// Used as an input and not as an expected value, because NaN compares unequal even to itself and
// EXPECT_EQ would fail on it.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct ReadCase {
    std::string_view text;
    double value;
};

// Reading stops at the first character that cannot continue the number, and what follows is
// ignored: "1,234" gives 1 and "1.2.3" gives 1.2. An exponent letter without digits after it
// counts as such a stop, so "5E+" is 5, and the blank in "5 E3" cuts the exponent off. D marks an
// exponent just as E does.
TEST(TextToNumber, ReadsTheLeadingNumber) {
    const std::vector<ReadCase> cases = {
        {"  12.5", 12.5},
        {" \t\r\n12.5", 12.5},
        {"1.5E-3abc", 0.0015},
        {"3.2D+02", 320.0},
        {"2.5d-1x", 0.25},
        {"-.5", -0.5},
        {"+7", 7.0},
        {"1,234", 1.0},
        {"1.2.3", 1.2},
        {"0007", 7.0},
        {"0.000123", 0.000123},
        {"5e", 5.0},
        {"5E+", 5.0},
        {"5 E3", 5.0},
        {"1.20E+1", 12.0},
        {"  1.234E-09 ", 1.234e-9},
    };
    for (const ReadCase& c : cases) {
        // The comparison is exact, so the reader must produce the very double the compiler makes
        // of the literal, with no tolerance for a last-bit error.
        EXPECT_EQ(text_to_number(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(TextToNumber, TextWithoutDigitsReadsAsZero) {
    // One sign at most is taken, so "+-1" stops before its digit and counts as having none.
    for (std::string_view text : {"", "   ", "+", "-", ".", "+-1", "-+1", "E5", ".e5", "abc"}) {
        const double value = text_to_number(text);
        EXPECT_EQ(value, 0.0) << '"' << text << '"';
        // -0.0 == 0.0 holds, so the comparison above would let a lone "-" read as negative zero;
        // the sign bit has to be looked at separately.
        EXPECT_FALSE(std::signbit(value)) << '"' << text << '"';
    }
}

TEST(TextToNumber, UsesOnlyTheFirstEighteenSignificantDigits) {
    // The full text lies above the halfway point 1 + 2^-53, so a correct rounding
    // would give the next real after 1; cut to 18 digits it lies below it.
    EXPECT_EQ(text_to_number("1.0000000000000001111"), 1.0);
    // The same number already cut: it lies 1.1e-16 above 1, just under 2^-53, which is about
    // 1.1102e-16, so it rounds down to 1.
    EXPECT_EQ(text_to_number("1.00000000000000011"), 1.0);
    // Digits past the 18th before the point still count for its position.
    EXPECT_EQ(text_to_number("1234567890123456789012"), 1.23456789012345678e21);
    // Zeros before the first nonzero digit do not use up the 18. The kept digits are
    // 123456789012345678, and the 9 after them is dropped without rounding the 8 up.
    EXPECT_EQ(text_to_number("0.00000000001234567890123456789"), 1.23456789012345678e-11);
}

TEST(TextToNumber, ExponentsBeyondTheRangeOfAReal) {
    EXPECT_EQ(text_to_number("1e400"), Inf);
    EXPECT_EQ(text_to_number("-1e400"), -Inf);
    EXPECT_EQ(text_to_number("1e99999999999999999999"), Inf);  // capped at 9999, no overflow
    EXPECT_EQ(text_to_number("1e-400"), 0.0);
    EXPECT_EQ(text_to_number("1e-99999999999999999999"), 0.0);
    EXPECT_EQ(text_to_number("0.001e-9999"), 0.0);
    EXPECT_EQ(text_to_number("1e308"), 1e308);
    // The smallest subnormal must survive; flushing tiny results to zero would fail here while the
    // 1e-400 cases still passed.
    EXPECT_EQ(text_to_number("4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min());
    // The cap applies to the written exponent, so leading zeros can bring it back.
    EXPECT_EQ(text_to_number("0.000000001e9999"), Inf);
}

using namespace std::string_literals;

struct FieldCase {
    // Owns its characters because some cases are built from temporary strings, which a view would
    // outlive. The s suffix also keeps embedded NUL characters, where a plain literal would end at
    // the first one.
    std::string field;
    std::optional<double> value;  // nothing: the field is damaged
};

// A field is blanks, one number, blanks; a blank field reads as 0; anything else,
// and a value that is not finite, is damage.
TEST(FieldToNumber, ReadsCleanFieldsAndRefusesDamagedOnes) {
    // The two ends of the range are treated differently: a value too small becomes a zero and is
    // accepted, a value too large is refused. Blanks here means spaces alone, so a tab or line end
    // is damage, although the lenient reader skips them in front of a number.
    const std::vector<FieldCase> cases = {
        {"  1.5E-03", 0.0015},
        {" 4.021E-11", 4.021e-11},
        {"3.660D-11", 3.66e-11},
        {"3.2D+02", 320.0},
        {"2.5d-1", 0.25},
        {"1.5E-03   ", 0.0015},
        {"  110", 110.0},
        {"-.5", -0.5},
        {"+7", 7.0},
        {"5.", 5.0},
        {".5", 0.5},
        {"0007", 7.0},
        {"-0", 0.0},
        {"1E-400", 0.0},  // underflow: the nearest real
        {"1E-99999", 0.0},
        {"-1E-400", -0.0},  // no longer below 0
        {"-4.9E-324", -4.9E-324},
        {"1.7976931348623157E308", 1.7976931348623157E308},
        {"-1.0E-300", -1.0E-300},
        {"", 0.0},
        {" ", 0.0},
        {"          ", 0.0},

        {"1.0E+400", std::nullopt},
        {"-1.0E+400", std::nullopt},
        {"1E99999", std::nullopt},
        {"1.8E308", std::nullopt},
        {"abc", std::nullopt},
        {"1.5E-3abc", std::nullopt},
        {"5e", std::nullopt},
        {"5E+", std::nullopt},
        {"1.5E -3", std::nullopt},
        {"5 E3", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {".", std::nullopt},
        {"- 5", std::nullopt},
        {"+-1", std::nullopt},
        {"E5", std::nullopt},
        {"1,234", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1 2", std::nullopt},
        {"1e5e5", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x1A", std::nullopt},
        {"\t1.5", std::nullopt},
        {"1.5\t", std::nullopt},
        {"\t", std::nullopt},
        {"1.5\r\n", std::nullopt},
        {"\n", std::nullopt},
        {"1.5\0"s, std::nullopt},
        {std::string{'1', '\0', '5'}, std::nullopt},
        {"\0\0\0"s, std::nullopt},
        {"\x1a", std::nullopt},
        {"\x7f", std::nullopt},
        {"1.5\xe9", std::nullopt},
    };
    for (const FieldCase& c : cases) {
        const std::optional<double> read = field_to_number(c.field);
        // Must be an ASSERT: it ends the test on a mismatch, so that *c.value further down is
        // reached only when the expected value exists.
        ASSERT_EQ(read.has_value(), c.value.has_value()) << '"' << c.field << '"';
        // The check that converts only near the ends of the range agrees.
        bool negative = true;
        // The flag starts as true, so a field that is not below 0 passes only if the call sets it
        // to false. For refused fields the flag is not examined.
        EXPECT_EQ(field_is_number(c.field, negative), read.has_value()) << '"' << c.field << '"';
        if (!read) continue;
        // Compares with the converted value, not with a minus sign in the text: "-0" and "-1E-400"
        // read as zeros, which are not below 0, so the flag must be false.
        EXPECT_EQ(negative, *read < 0) << '"' << c.field << '"';
        EXPECT_EQ(*read, *c.value) << '"' << c.field << '"';
        // A clean field reads exactly as the unchecked reader reads it.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*read),
                  std::bit_cast<std::uint64_t>(text_to_number(c.field)))
            << '"' << c.field << '"';
    }
}

struct TextCase {
    double value;
    std::string_view text;
};

// Short mantissas take a quicker road than the general conversion; every
// text must still read as the correctly rounded value.
TEST(TextToNumber, AgreesWithCorrectRoundingOnCoefficientShapes) {
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937_64 random(20121108);
    for (int i = 0; i < 200000; ++i) {
        // At most 18 digits, so the reader's cut drops nothing and its result can be compared with
        // from_chars, which takes all digits into account.
        const int digits = 1 + static_cast<int>(random() % 18);
        std::string text = random() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            text.push_back(static_cast<char>('0' + random() % 10));
            if (d == 0) text.push_back('.');
        }
        // Exponents run from -40 to 39, far from overflow and underflow.
        const int exponent = static_cast<int>(random() % 80) - 40;
        text += "E" + std::to_string(exponent);
        double expected = 0;
        // from_chars accepts a leading minus but neither a plus nor blanks, which is why the
        // generated texts have no other prefix.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        // Stops at the first difference instead of reporting up to 200000 of them.
        ASSERT_EQ(text_to_number(text), expected) << text;
    }
}

// A text has a blank or minus in front, a blank behind, no zero before the point and at most 15
// significant digits. The plain form is used while it fits in 15 digits: 1.234567E-09 needs
// exactly 15 places after the point, 1.2345678E-09 would need 16 and gets an exponent. Likewise
// 1E+14 has 15 digits and stays plain, while 1E+15 does not.
TEST(NumberText, DefaultTexts) {
    const std::vector<TextCase> cases = {
        {5, " 5 "},
        {25, " 25 "},
        {110, " 110 "},
        {0, " 0 "},
        {-0.0, " 0 "},
        {0.5, " .5 "},
        {12.5, " 12.5 "},
        {-3, "-3 "},
        {1.234567E-09, " .000000001234567 "},
        {1.2345678E-09, " 1.2345678E-9 "},
        {-2.5E-11, "-.000000000025 "},
        {1E+14, " 100000000000000 "},
        {1E+15, " 1E+15 "},
        {-1.5E+20, "-1.5E+20 "},
        {1.0 / 3.0, " .333333333333333 "},
        {2.0 / 3.0, " .666666666666667 "},
        {123456789.125, " 123456789.125 "},
        {1E-300, " 1E-300 "},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(number_text(c.value), c.text) << c.value;
    }
}

// The 18-digit expansions are 787397157078952592, 862690363243509495,
// 329562123165479548, 999999999999999822 and 123456789012345680.
TEST(NumberText, RoundsOnTheSixteenthDigitAlone) {
    const std::vector<TextCase> cases = {
        {7.873971570789526, " 7.87397157078952 "},  // 5 then 92: tie to the even 2
        {8.626903632435095, " 8.62690363243509 "},  // 4 then 95: down
        {3.2956212316547955, " 3.2956212316548 "},  // 5 after an odd 9: up, carry, zero dropped
        {9.999999999999999, " 10 "},                // carry into a new leading digit
        {123456789012345678.0, " 1.23456789012346E+17 "},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(number_text(c.value), c.text) << c.value;
    }
}

TEST(NumberText, NotANumberAndInfinities) {
    EXPECT_EQ(number_text(NaN), " 0 ");
    // Infinity still gives a number-like text, with an exponent beyond that of any finite double.
    EXPECT_EQ(number_text(Inf), " 9.99999999999999E+998 ");
    EXPECT_EQ(number_text(-Inf), "-9.99999999999999E+998 ");
}

TEST(NumberText, WholeNumbers) {
    EXPECT_EQ(number_text(std::int64_t{3}), " 3 ");
    EXPECT_EQ(number_text(std::int64_t{0}), " 0 ");
    EXPECT_EQ(number_text(std::int64_t{-42}), "-42 ");
    EXPECT_EQ(number_text(std::int64_t{100000000000000}), " 100000000000000 ");
    EXPECT_EQ(number_text(std::int64_t{1000000000000000}), " 1E+15 ");
    // The 16th digit is 6, so ...345 goes up to ...346.
    EXPECT_EQ(number_text(std::int64_t{123456789012345678}), " 1.23456789012346E+17 ");
    // 9223372036854775808: 18 digits ...581, then 15 digits with a 5 after an odd 7.
    EXPECT_EQ(number_text(std::numeric_limits<std::int64_t>::min()), "-9.22337203685478E+18 ");
}

std::string one_field(std::string_view picture, double value) {
    const PictureValue values[] = {value};
    return format_picture(picture, values);
}

TEST(FormatPicture, ExponentialField) {
    const std::vector<TextCase> cases = {
        {1.234567E-09, " 1.23E-09"}, {5, " 5.00E+00"},           {0, " 0.00E+00"},
        {-0.0, " 0.00E+00"},         {-2.5E-11, "-2.50E-11"},    {12.5, " 1.25E+01"},
        {0.5, " 5.00E-01"},          {9.996, " 1.00E+01"},       {1.125, " 1.12E+00"},
        {1.375, " 1.38E+00"},        {999.5, " 1.00E+03"},       {98765, " 9.88E+04"},
        {1E-100, " 1.00E-100"},      {9.9999E+99, " 1.00E+100"}, {NaN, " 0.00E+00"},
        {Inf, " 1.00E+999"},         {-Inf, "-1.00E+999"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(one_field("##.##^^^^", c.value), c.text) << c.value;
    }
}

TEST(FormatPicture, FieldShapes) {
    // With three # before the point, one is for the sign and two are filled with digits, so the
    // exponent drops by one: 0.5 is written as 50.00E-02.
    EXPECT_EQ(one_field("###.##^^^^", 12.5), " 12.50E+00");
    EXPECT_EQ(one_field("###.##^^^^", 0.5), " 50.00E-02");
    EXPECT_EQ(one_field("##.#^^^^", 0.125), " 1.2E-01");
    EXPECT_EQ(one_field("##.#^^^^", 0.375), " 3.8E-01");
    EXPECT_EQ(one_field("##.##^^^", 5), " 5.00E+0");
    // Three carets leave room for one exponent digit, but the exponent is written in full rather
    // than cut.
    EXPECT_EQ(one_field("##.##^^^", 1E-100), " 1.00E-100");
    EXPECT_EQ(one_field("##.##^^^^^^", 5), " 5.00E+0000");
    EXPECT_EQ(one_field("##.###^^^^", 1.0625), " 1.062E+00");
}

TEST(FormatPicture, LabelledValues) {
    EXPECT_EQ(one_field("    Male: ##.##^^^^", 1.234567E-09), "    Male:  1.23E-09");
    EXPECT_EQ(one_field("  Female: ##.##^^^^", -2.5E-11), "  Female: -2.50E-11");
    EXPECT_EQ(one_field("    Both: ##.##^^^^", 1E-100), "    Both:  1.00E-100");
}

// Each doubled backslash is one character, so the text field is ten wide. The width adds up as 1 +
// 10 + 1 for the site, 6 * 9 for the numbers and 5 * 2 for the gaps, 76 in all.
constexpr std::string_view RowPicture =
    " \\        \\ ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^";

std::string row(std::string_view site, double v1, double v2, double v3, double v4, double v5,
                double v6) {
    const PictureValue values[] = {site, v1, v2, v3, v4, v5, v6};
    return format_picture(RowPicture, values);
}

TEST(FormatPicture, TableRow) {
    ASSERT_EQ(RowPicture.size(), 76u);
    const std::string colon = row("Colon", 1.234567E-09, 5, 0, -2.5E-11, 12.5, 0.5);
    EXPECT_EQ(colon,
              " Colon       1.23E-09   5.00E+00   0.00E+00  -2.50E-11   1.25E+01   5.00E-01");
    EXPECT_EQ(colon.size(), 76u);
    // Text longer than its field is cut to the ten characters; shorter or empty text is padded
    // with blanks, keeping the number columns in place.
    EXPECT_EQ(row("Bone Surface", 1, 1, 1, 1, 1, 1).substr(0, 12), " Bone Surfa ");
    EXPECT_EQ(row("", 1, 1, 1, 1, 1, 1).substr(0, 12), std::string(12, ' '));
    // A wide exponent pushes the rest of the row to the right.
    const std::string wide = row("Lung", 1E-100, 5, 5, 5, 5, 5);
    EXPECT_EQ(wide.size(), 77u);
    // 12 characters of site, 10 of the widened number and 2 of gap make 24, so the second number
    // starts at 24 instead of 23.
    EXPECT_EQ(wide.substr(0, 24), " Lung        1.00E-100  ");
    EXPECT_EQ(wide.substr(24, 9), " 5.00E+00");
}

TEST(FormatPicture, TextFieldsLiteralsAndWrapping) {
    const PictureValue texts[] = {std::string_view("ab"), std::string_view("abcdef")};
    // One field and two values: the picture starts over for the second value, literals included.
    EXPECT_EQ(format_picture("[\\  \\]", texts), "[ab  ][abcd]");

    const PictureValue numbers[] = {5.0, 1.0};
    EXPECT_EQ(format_picture("    Male: ##.##^^^^", numbers),
              "    Male:  5.00E+00    Male:  1.00E+00");
    EXPECT_EQ(format_picture("x ##.##^^^^ y", numbers), "x  5.00E+00 yx  1.00E+00 y");

    const PictureValue one[] = {5.0};
    // An underscore makes the next character a literal, so "_^_#" prints "^#" and "__" prints "_".
    EXPECT_EQ(format_picture("_^_# ##.##^^^^ __", one), "^#  5.00E+00 _");
    // # groups without carets, and backslashes with something other than blanks between them, are
    // copied as they stand and use up no value.
    EXPECT_EQ(format_picture("# #.## \\x\\ ##.##^^^^", one), "# #.## \\x\\  5.00E+00");
    EXPECT_EQ(format_picture("no fields", one), "no fields");
    // With no values nothing is printed, not even the label, whereas a picture without fields is
    // printed once despite a waiting value.
    EXPECT_EQ(format_picture("    Male: ##.##^^^^", {}), "");
}

TEST(FormatPicture, MismatchedValuesStillFormat) {
    const PictureValue values[] = {3.0, std::string_view("2.5E-3")};
    // A number in a text field is laid out as its default text, " 3 ", padded to five; a text in a
    // number field is first read as a number.
    EXPECT_EQ(format_picture("\\   \\|##.##^^^^", values), " 3   | 2.50E-03");
}

struct WholeCase {
    double value;
    std::int32_t whole;
};

// Values beyond the 32-bit range are held at its nearer end, and NaN becomes 0. Converting such
// doubles with a plain cast would be undefined behaviour.
TEST(RoundToWhole, NearestWithHalvesToEven) {
    const std::vector<WholeCase> cases = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {0.5, 0},
        {1.5, 2},
        {-0.4, 0},
        {24.6, 25},
        {2147483646.6, 2147483647},
        {NaN, 0},
        {1E300, std::numeric_limits<std::int32_t>::max()},
        {Inf, std::numeric_limits<std::int32_t>::max()},
        {-Inf, std::numeric_limits<std::int32_t>::min()},
        {-3E9, std::numeric_limits<std::int32_t>::min()},
    };
    for (const WholeCase& c : cases) {
        EXPECT_EQ(round_to_whole(c.value), c.whole) << c.value;
    }
}

TEST(WholeDivide, RoundsOperandsThenTruncates) {
    EXPECT_EQ(whole_divide(7, 2), 3);
    // Truncation is toward zero; rounding down would give -4.
    EXPECT_EQ(whole_divide(-7, 2), -3);
    EXPECT_EQ(whole_divide(7, -2), -3);
    // Dividing before rounding would give 3, which tells the two orders apart.
    EXPECT_EQ(whole_divide(7.5, 2.5), 4);  // 8 / 2
    EXPECT_EQ(whole_divide(6.5, 1.6), 3);  // 6 / 2
    EXPECT_EQ(whole_divide(5, 0.4), 0);    // divisor rounds to 0
    EXPECT_EQ(whole_divide(5, NaN), 0);
    // The true quotient, 2147483648, is one more than the type can hold, so the largest value is
    // returned.
    EXPECT_EQ(whole_divide(-2147483648.0, -1), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace pellion
