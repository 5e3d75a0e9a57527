// Loading one nuclide's block from a risk file, and checking that the block
// the index names lies inside the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "refdata/risk_file.h"
#include "test_refdata_fixtures.h"

namespace pellion {
namespace {

using fixture::TempDir;

constexpr std::size_t Record = RiskRecordLength;

struct ReadBack {
    std::unique_ptr<RiskBlock> block;
    std::uint64_t reads = 0;
};

// The block read without a check.
ReadBack load(const std::string& bytes, int first, int count) {
    TempDir dir;
    fixture::write_file(dir / "KARVOING.RSK", bytes);
    RecordFile file(dir / "KARVOING.RSK", RiskRecordLength);
    ReadBack loaded;
    loaded.block = std::make_unique<RiskBlock>(read_risk_block(file, {first, count}));
    loaded.reads = file.reads();
    return loaded;
}

// Replaces record n (from 1) of a file's bytes.
void put_record(std::string& bytes, int n, const std::string& record) {
    ASSERT_EQ(record.size(), Record);
    bytes.replace(std::size_t(n - 1) * Record, Record, record);
}

// The record (from 1) of site s of a block's first form.
int site_record(int s) {
    return 2 + (s - 1) * (1 + AgeRowCount);
}

// Counts the coefficients of forms 1..count that differ from their codes, and
// describes the first.
std::string coefficient_mismatches(const RiskBlock& b, int count) {
    int wrong = 0;
    std::string first;
    for (int f = 1; f <= count; ++f)
        for (int s = 1; s <= SiteCount; ++s)
            for (int k = 1; k <= AgeRowCount; ++k) {
                const double code = double(fixture::block_code(f, s, k));
                const bool ok = b.mortality.at(k, s, f, Male) == code &&
                                b.mortality.at(k, s, f, Female) == -code &&
                                b.morbidity.at(k, s, f, Male) == code + 0.5 &&
                                b.morbidity.at(k, s, f, Female) == code * 100;
                if (!ok && wrong++ == 0)
                    first = "form " + std::to_string(f) + " site " + std::to_string(s) + " age " +
                            std::to_string(k);
            }
    return wrong == 0 ? "" : std::to_string(wrong) + " wrong, first at " + first;
}

// Whether every slot outside sites 1..14, forms 1..count, genders 1..2 and
// ages 1..111 is still 0.
bool unwritten_slots_are_zero(const RiskBlock& b, int count) {
    for (const RiskCoefficientSet* set : {&b.mortality, &b.morbidity})
        for (int k = 0; k < RiskCoefficientSet::Ages; ++k)
            for (int s = 0; s < RiskCoefficientSet::Sites; ++s)
                for (int f = 0; f < RiskCoefficientSet::Forms; ++f)
                    for (int g = 0; g < RiskCoefficientSet::Genders; ++g) {
                        const bool written =
                            k >= 1 && s >= 1 && s <= SiteCount && f >= 1 && f <= count && g >= 1;
                        if (!written && set->at(k, s, f, g) != 0) return false;
                    }
    return true;
}

TEST(LoadRiskBlock, TwoFormsFromTheirRecordsAndNothingAroundThem) {
    // Records 1-4 and those after the block are not part of it. The second
    // form's label is record 5 + 1569 and its first site record 5 + 1570.
    const std::string bytes =
        fixture::filler_records(4) + fixture::block_records(2) + fixture::filler_records(3);
    const ReadBack loaded = load(bytes, 5, 2);
    const RiskBlock& b = *loaded.block;

    EXPECT_EQ(coefficient_mismatches(b, 2), "");
    EXPECT_TRUE(unwritten_slots_are_zero(b, 2));
    EXPECT_EQ(b.form_labels[0], "");
    EXPECT_EQ(b.form_labels[1], "Form 1 label");
    EXPECT_EQ(b.form_labels[2], "Form 2 label");
    EXPECT_EQ(b.form_labels[3], "");
    // The last form's site names are kept.
    EXPECT_EQ(b.site_names[0], "");
    for (int s = 1; s <= SiteCount; ++s) EXPECT_EQ(b.site_names[s], "F2 site " + std::to_string(s));
    EXPECT_EQ(b.site_names[15], "");
    // Every record of the block once, in one read from its first record.
    EXPECT_EQ(loaded.reads, 2u * RecordsPerForm);
}

TEST(LoadRiskBlock, BlockStartingAtRecordOne) {
    const ReadBack loaded = load(fixture::block_records(1) + fixture::filler_records(2), 1, 1);
    EXPECT_EQ(coefficient_mismatches(*loaded.block, 1), "");
    EXPECT_EQ(loaded.block->form_labels[1], "Form 1 label");
    EXPECT_EQ(loaded.block->site_names[14], "F1 site 14");
}

TEST(LoadRiskBlock, LabelsAndSiteNames) {
    std::string bytes = fixture::block_records(1);
    const std::string long_label(55, 'L');
    put_record(bytes, 1, fixture::text_record("   Type F      f1 = 0.1   "));
    put_record(bytes, site_record(2), fixture::text_record("Site 2: Red: marrow "));
    // No colon anywhere: the first 40 characters; the text after them is dropped.
    put_record(bytes, site_record(3),
               fixture::text_record(fixture::left("   Bone surface", 40) + "not part of it"));
    put_record(bytes, site_record(4), fixture::text_record(std::string("Site 4:\tLiver\0", 14)));
    put_record(bytes, site_record(5),
               fixture::text_record("5:" + std::string(45, 'x')));  // 40 after the colon
    const ReadBack loaded = load(bytes, 1, 1);
    const RiskBlock& b = *loaded.block;

    EXPECT_EQ(b.form_labels[1], "Type F      f1 = 0.1");
    EXPECT_EQ(b.site_names[1], "F1 site 1");
    EXPECT_EQ(b.site_names[2], "Red: marrow");
    EXPECT_EQ(b.site_names[3], "Bone surface");
    EXPECT_EQ(b.site_names[4], std::string("\tLiver\0", 7));
    EXPECT_EQ(b.site_names[5], std::string(40, 'x'));

    std::string longer = fixture::block_records(1);
    put_record(longer, 1, fixture::text_record(long_label));
    EXPECT_EQ(load(longer, 1, 1).block->form_labels[1], std::string(50, 'L'));
}

TEST(LoadRiskBlock, CoefficientTextForms) {
    std::string bytes = fixture::block_records(1);
    // Age 1 of site 1 is record 3 of the block.
    put_record(bytes, 3, fixture::age_record("1.5D-3", "1.5E-3", "2.5d+2", "-3e1"));
    put_record(bytes, 4, fixture::age_record("", "abc", "+.25", "1,5"));
    const ReadBack loaded = load(bytes, 1, 1);
    const RiskBlock& b = *loaded.block;
    EXPECT_EQ(b.mortality.at(1, 1, 1, Male), 1.5e-3);
    EXPECT_EQ(b.mortality.at(1, 1, 1, Female), 1.5e-3);
    EXPECT_EQ(b.morbidity.at(1, 1, 1, Male), 250.0);
    EXPECT_EQ(b.morbidity.at(1, 1, 1, Female), -30.0);
    EXPECT_EQ(b.mortality.at(2, 1, 1, Male), 0.0);
    EXPECT_EQ(b.mortality.at(2, 1, 1, Female), 0.0);
    EXPECT_EQ(b.morbidity.at(2, 1, 1, Male), 0.25);
    EXPECT_EQ(b.morbidity.at(2, 1, 1, Female), 1.0);
}

TEST(LoadRiskBlock, UncheckedBlockPastTheEndReadsZerosAndNulTexts) {
    // Form 2 is wholly missing from the file.
    const ReadBack loaded = load(fixture::block_records(1), 1, 2);
    const RiskBlock& b = *loaded.block;
    EXPECT_EQ(coefficient_mismatches(b, 1), "");
    EXPECT_EQ(b.form_labels[2], std::string(50, '\0'));
    EXPECT_EQ(b.site_names[7], std::string(40, '\0'));
    EXPECT_TRUE(unwritten_slots_are_zero(b, 1));
}

TEST(LoadRiskBlock, UncheckedCountsNeverWriteOutsideTheArrays) {
    // Eleven forms in the file; the arrays hold ten.
    const std::string eleven = fixture::block_records(11);
    for (const int count : {11, 99, 2'000'000'000}) {
        const ReadBack loaded = load(eleven, 1, count);
        EXPECT_EQ(coefficient_mismatches(*loaded.block, MaxForms), "") << count;
        EXPECT_TRUE(unwritten_slots_are_zero(*loaded.block, MaxForms)) << count;
        EXPECT_EQ(loaded.block->form_labels[10], "Form 10 label") << count;
        EXPECT_EQ(loaded.block->form_count, MaxForms) << count;
        EXPECT_EQ(loaded.reads, 10u * RecordsPerForm) << count;
    }
    for (const int count : {0, -1, -2'000'000'000}) {
        const ReadBack loaded = load(eleven, 1, count);
        EXPECT_TRUE(unwritten_slots_are_zero(*loaded.block, 0)) << count;
        EXPECT_EQ(loaded.block->form_labels[1], "") << count;
        EXPECT_EQ(loaded.block->form_count, 0) << count;
        EXPECT_EQ(loaded.reads, 0u) << count;
    }
    // A first record below 1 starts at record 1.
    for (const int first : {0, -5, -2'147'483'647 - 1}) {
        const ReadBack loaded = load(fixture::block_records(1), first, 1);
        EXPECT_EQ(coefficient_mismatches(*loaded.block, 1), "") << first;
    }
}

// Storage handed in keeps nothing of the block it held.
TEST(LoadRiskBlock, StorageOfAnEarlierBlockIsClearedFirst) {
    TempDir dir;
    fixture::write_file(dir / "KARVOING.RSK", fixture::block_records(3));
    RecordFile file(dir / "KARVOING.RSK", RiskRecordLength);
    RiskBlock earlier = read_risk_block(file, {1, 3});
    ASSERT_EQ(earlier.form_labels[3], "Form 3 label");
    earlier.site_names[15] = "not a site";
    const Loaded<RiskBlock> block =
        load_risk_block(file, "DATA/KARVOING.RSK", {1, 1}, std::move(earlier));
    ASSERT_TRUE(block) << block.problem()->message;
    EXPECT_EQ(block->form_count, 1);
    EXPECT_EQ(coefficient_mismatches(*block, 1), "");
    EXPECT_TRUE(unwritten_slots_are_zero(*block, 1));
    EXPECT_EQ(block->form_labels[2], "");
    EXPECT_EQ(block->site_names[15], "");

    // Storage whose memory went elsewhere (a load that failed took it) gets new.
    RiskBlock given = read_risk_block(file, {1, 1});
    const RiskBlock taken = std::move(given);
    const RiskBlock again = read_risk_block(file, {1, 2}, std::move(given));
    EXPECT_EQ(coefficient_mismatches(again, 2), "");
    EXPECT_TRUE(unwritten_slots_are_zero(again, 2));
}

TEST(LoadRiskBlock, MissingFileLoadsNulTextsAndZerosAndCreatesNothing) {
    TempDir dir;
    RecordFile file(dir / "KARVOINH.RSK", RiskRecordLength);
    const auto b = std::make_unique<RiskBlock>(read_risk_block(file, {1, 1}));
    EXPECT_EQ(b->form_labels[1], std::string(50, '\0'));
    EXPECT_TRUE(unwritten_slots_are_zero(*b, 0));
    EXPECT_FALSE(std::filesystem::exists(dir / "KARVOINH.RSK"));
}

TEST(CheckRiskBlock, FormCountFirstRecordAndTheEndOfTheFile) {
    // A block of one form from record 3 ends at record 1571; the file must
    // hold the first 50 bytes of that record.
    const std::uint64_t last_start = 1570 * Record;
    struct Case {
        const char* what;
        std::uint64_t file_size;
        int first, count;
        bool ok;
        const char* mentions;  // a part of the message when not ok
    };
    const std::vector<Case> cases = {
        {"whole block", last_start + Record, 3, 1, true, ""},
        {"last record without CR LF", last_start + 59, 3, 1, true, ""},
        {"last record with its 50 text bytes", last_start + 50, 3, 1, true, ""},
        {"last record one byte short", last_start + 49, 3, 1, false, "past the end"},
        {"second form missing", last_start + Record, 3, 2, false, "records 3 to 3140"},
        {"empty file", 0, 1, 1, false, "past the end"},
        {"form count 0 needs nothing", 0, 0, 0, true, ""},
        {"form count 10", 10 * RecordsPerForm * Record, 1, 10, true, ""},
        {"form count 11", 20 * RecordsPerForm * Record, 1, 11, false, "11 forms"},
        {"form count 99", 20 * RecordsPerForm * Record, 1, 99, false, "99 forms"},
        {"form count -1", 20 * RecordsPerForm * Record, 1, -1, false, "-1 forms"},
        {"first record 0", last_start + Record, 0, 1, false, "record 0"},
        {"first record -4", last_start + Record, -4, 1, false, "record -4"},
        {"huge first record", last_start + Record, 2'147'483'647, 10, false, "past the end"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fixture::write_file(dir / "KARVOINH.RSK", std::string(c.file_size, ' '));
        RecordFile file(dir / "KARVOINH.RSK", RiskRecordLength);
        const auto problem = check_risk_block(file, "DATA/KARVOINH.RSK", {c.first, c.count});
        EXPECT_EQ(!problem, c.ok) << c.what;
        // The loader refuses what the check refuses, with the same words.
        const Loaded<RiskBlock> loaded =
            load_risk_block(file, "DATA/KARVOINH.RSK", {c.first, c.count});
        EXPECT_EQ(bool(loaded), c.ok) << c.what;
        if (problem && !loaded) {
            EXPECT_EQ(loaded.problem()->message, problem->message);
        }
        if (!problem) continue;
        EXPECT_EQ(problem->message.rfind("DATA/KARVOINH.RSK: ", 0), 0u) << problem->message;
        EXPECT_NE(problem->message.find(c.mentions), std::string::npos) << problem->message;
        EXPECT_LE(problem->message.size(), 3u * 85) << problem->message;
        EXPECT_EQ(problem->message.find('\n'), std::string::npos) << problem->message;
    }
}

// Lines of 59 characters ended by LF alone make 60-byte records, which a
// 61-byte reader sees drift; the line ends then fall inside the text.
TEST(CheckRiskBlock, RecordsOfTheWrongLengthAreAProblem) {
    TempDir dir;
    const std::string line(59, ' ');
    std::string crlf, lf;
    for (int r = 0; r < 2 * RecordsPerForm; ++r) {
        crlf += line + "\r\n";
        lf += line + "\n";
    }
    fixture::write_file(dir / "good.RSK", crlf);
    fixture::write_file(dir / "bad.RSK", lf);
    RecordFile good(dir / "good.RSK", RiskRecordLength);
    RecordFile bad(dir / "bad.RSK", RiskRecordLength);
    EXPECT_FALSE(check_risk_block(good, "DATA/KARVOING.RSK", {1, 1}));
    EXPECT_FALSE(check_risk_block(good, "DATA/KARVOING.RSK", {RecordsPerForm + 1, 1}));
    const auto problem = check_risk_block(bad, "DATA/KARVOING.RSK", {1, 1});
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->message.find("line end"), std::string::npos) << problem->message;
}

TEST(CheckRiskBlock, UnopenedFileIsAProblemOnceABlockIsNeeded) {
    TempDir dir;
    RecordFile file(dir / "KARVOING.RSK", RiskRecordLength);
    EXPECT_TRUE(check_risk_block(file, "DATA/KARVOING.RSK", {1, 1}));
    EXPECT_FALSE(check_risk_block(file, "DATA/KARVOING.RSK", {1, 0}));
}

}  // namespace
}  // namespace pellion
