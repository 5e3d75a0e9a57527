// The nuclide index: the fixed binary search over records 1..733 and the
// route's two numbers of a record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/nuclide_index.h"
#include "test_refdata_fixtures.h"

namespace pellion {
namespace {

using fixture::TempDir;

// Opens an index of the given names and records the numbers of the records a
// search reads.
class IndexProbe {
  public:
    explicit IndexProbe(const std::string& bytes) {
        fixture::write_file(dir_ / "RskInd.NDX", bytes);
        // The index is assigned here and not in an initializer list, because the file has to be
        // written before it is opened.
        index_ = NuclideIndex(dir_ / "RskInd.NDX");
    }
    NuclideIndex& index() { return index_; }
    // records_read is a running total, so the reads of one search are the difference around it.
    // Pass no pointer when only the record number matters.
    int find(const std::string& key, std::uint64_t* reads = nullptr) {
        const auto before = index_.records_read();
        const int found = index_.find_nuclide(key);
        if (reads) *reads = index_.records_read() - before;
        return found;
    }

  private:
    // Declared before index_ and therefore destroyed after it, so the index is gone before its
    // folder is.
    TempDir dir_;
    NuclideIndex index_;
};

// The records a search for key reads, worked out by hand from lo = 1, hi = 733
// and the order of key against the name of each probe.
std::vector<int> probes(const std::vector<std::string>& names, const std::string& key) {
    std::vector<int> seen;
    int lo = 1, hi = 733;
    while (lo <= hi) {
        // The first probe is (1 + 733) / 2 = 367. The range stays 1 to 733 even when fewer names
        // are given.
        const int mid = (lo + hi) / 2;
        seen.push_back(mid);
        // Records count from 1 and names from 0. A record past the end is given an empty name,
        // which sorts below any other key and so sends the search upwards, as a NUL name does in
        // the index.
        const std::string name = std::size_t(mid) <= names.size() ? names[mid - 1] : "";
        if (name == key) break;
        if (name < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return seen;
}

TEST(CompareNames, ByteWiseUnsignedAndAPrefixSortsFirst) {
    EXPECT_EQ(compare_names("Am-241", "Am-241"), 0);
    EXPECT_LT(compare_names("Am-24", "Am-241"), 0);
    EXPECT_GT(compare_names("Am-241", "Am-24"), 0);
    EXPECT_LT(compare_names("Z", "a"), 0);      // all capitals before all small letters
    EXPECT_LT(compare_names("Am-", "Am0"), 0);  // '-' before the digits
    // As signed bytes 0xE9 would be negative and sort before 'z', which would break the order for
    // names outside ASCII.
    EXPECT_GT(compare_names("\xE9", "z"), 0);   // bytes compare unsigned
    // Seven NULs are the name of a record past the end of the file; they have to sort below real
    // names for a search in a short index to move upwards.
    EXPECT_LT(compare_names(std::string(7, '\0'), "A"), 0);
    EXPECT_LT(compare_names("", "A"), 0);
}

TEST(TrimBlanks, OnlyTheBlankIsTrimmed) {
    EXPECT_EQ(trim_blanks("  Am-241  "), "Am-241");
    EXPECT_EQ(trim_blanks("       "), "");
    // The length is passed because the text contains a NUL. Trimming stops at the tab in front and
    // at the NUL behind, so the blank between 'm' and the NUL stays: 7 bytes become 5.
    EXPECT_EQ(trim_blanks(std::string_view(" \tAm \0 ", 7)), std::string_view("\tAm \0", 5));
    EXPECT_EQ(trim_blanks(std::string_view("\0\0 ", 3)), std::string_view("\0\0", 2));
}

TEST(FindNuclide, MissingKeysReadTheProbeSequencesOfTheFixedRange) {
    IndexProbe probe(fixture::index_bytes(fixture::index_names()));
    std::uint64_t reads = 0;

    EXPECT_EQ(probe.find("A", &reads), 0);  // before record 1
    EXPECT_EQ(reads, 9u);                   // 367, 183, 91, 45, 22, 11, 5, 2, 1
    // last_record is the record of the final probe even when nothing was found, here record 1.
    EXPECT_EQ(probe.index().last_record().nuclide_name(), "K0001");

    EXPECT_EQ(probe.find("Z", &reads), 0);  // after record 733
    EXPECT_EQ(reads, 10u);                  // 367, 550, 642, 688, 711, 722, 728, 731, 732, 733
    EXPECT_EQ(probe.index().last_record().nuclide_name(), "K0733");
}

TEST(FindNuclide, FindsEveryRecordWithTheProbesOfABinarySearch) {
    const auto names = fixture::index_names();
    IndexProbe probe(fixture::index_bytes(names));
    std::uint64_t reads = 0;
    for (int n = 1; n <= IndexRecordCount; ++n) {
        // Compares the number of reads as well as the result, so a search that finds the right
        // record by other steps, such as a linear scan, fails.
        ASSERT_EQ(probe.find(names[n - 1], &reads), n) << names[n - 1];
        ASSERT_EQ(reads, probes(names, names[n - 1]).size()) << names[n - 1];
    }
    EXPECT_EQ(probe.find("K0367", &reads), 367);
    EXPECT_EQ(reads, 1u);
}

TEST(FindNuclide, ProbeSequencesOfAShortIndex) {
    // Records past the end read as NUL names, below every key, so the search
    // walks up to 733; the first probe already lies past 20 records.
    auto names = fixture::index_names();
    // Leaves records 1 to 20 in the file, while the search still spans 1 to 733.
    names.resize(20);
    IndexProbe probe(fixture::index_bytes(names));
    std::uint64_t reads = 0;
    // Record 5 holds this very name, yet it is not found: probe 367 reads as NULs, which sort
    // below the key, so the lower bound becomes 368 and the search never returns to the records
    // that exist.
    EXPECT_EQ(probe.find("K0005", &reads), 0);
    EXPECT_EQ(reads, 10u);
    EXPECT_EQ(probe.index().last_record().nuclide_name(), std::string(7, '\0'));
}

TEST(FindNuclide, EmptyOrMissingIndexFindsNothing) {
    IndexProbe empty("");
    std::uint64_t reads = 0;
    // With no records at all each probe reads as NULs, so the search takes the same 10 steps up to
    // 733 and ends with 0.
    EXPECT_EQ(empty.find("Am-241", &reads), 0);
    EXPECT_EQ(reads, 10u);

    TempDir dir;
    NuclideIndex missing(dir / "RskInd.NDX");
    EXPECT_FALSE(missing.is_open());
    // Searching an index that could not be opened is allowed and gives 0, the same answer as for
    // an unknown name.
    EXPECT_EQ(missing.find_nuclide("Am-241"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "RskInd.NDX"));
}

TEST(FindNuclide, NamesAreTrimmedOfBlanksOnlyAndMatchedExactly) {
    auto names = fixture::index_names();
    // The four changed names still sort in place once blanks are trimmed, for example K0200ab
    // between K0199 and K0201. Otherwise the binary search could miss other records too.
    names[99] = "  K0100";   // leading blanks in the record
    names[199] = "K0200ab";  // seven characters
    names[366] = "K0367  ";
    names[499] = "K0500\t";  // a tab is not trimmed
    IndexProbe probe(fixture::index_bytes(names));

    struct Case {
        std::string key;
        int expected;
    };
    // The key is trimmed like the name, so "  K0100" matches. It is not cut to seven characters,
    // so "K0200abc" does not match "K0200ab", and "K0500" does not match the name that ends in a
    // tab.
    const std::vector<Case> cases = {
        {"K0100", 100}, {"  K0100", 100}, {"K0200ab", 200}, {"K0200abc", 0},
        {"K0367", 367}, {"k0367", 0},     {"K0500", 0},     {"K0500\t", 500},
        {"K0001", 1},   {"K0733", 733},   {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(probe.find(c.key), c.expected) << "[" << c.key << "]";
}

TEST(FindNuclide, LowerCaseKeyDoesNotMatchAMixedCaseName) {
    auto names = fixture::index_names();
    for (auto& name : names) name[0] = 'A';  // A0001..A0732 sort before "Am-241"
    names[732] = "Am-241";
    IndexProbe probe(fixture::index_bytes(names));
    std::uint64_t reads = 0;
    EXPECT_EQ(probe.find("Am-241", &reads), 733);
    EXPECT_EQ(reads, 10u);
    // 'a' sorts after 'A', so the key lies above all names and the search passes the same 10
    // probes up to record 733 without a match.
    EXPECT_EQ(probe.find("am-241", &reads), 0);
    EXPECT_EQ(reads, 10u);
    EXPECT_EQ(probe.find("AM-241"), 0);
}

TEST(IndexRecord, EachRouteTakesItsOwnTwoFields) {
    NuclideIndexRecord record;
    // Counting bytes from 0, the ingestion fields lie at 17 to 24 and 25 to 26, the inhalation
    // fields at 27 to 34 and 35 to 36. Different numbers in all four show a swap of routes or
    // fields.
    const std::string bytes = fixture::index_record("Am-241", "101", "2", "20202", "3");
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());

    EXPECT_EQ(record.nuclide_name(), "Am-241");
    const BlockLocation ingestion = block_location(record, IntakeRoute::Ingestion);
    EXPECT_EQ(ingestion.first_record, 101);
    EXPECT_EQ(ingestion.form_count, 2);
    const BlockLocation inhalation = block_location(record, IntakeRoute::Inhalation);
    EXPECT_EQ(inhalation.first_record, 20202);
    EXPECT_EQ(inhalation.form_count, 3);
}

TEST(IndexRecord, FieldsAreReadOnTheirOwnBytesAndRoundedHalfToEven) {
    struct Case {
        const char* what;
        std::string ingestion_first, ingestion_count, inhalation_first, inhalation_count;
        // In the order ingestion first and count, then inhalation first and count.
        int expected[4];
    };
    // The writer right-aligns each field in its width, so full-width fields
    // touch their neighbours.
    const std::vector<Case> cases = {
        {"fields that fill their width",
         "12345678",
         "10",
         "87654321",
         "11",
         {12345678, 10, 87654321, 11}},
        {"halves to even", "12.5", "", "13.5", "", {12, 0, 14, 0}},
        {"no digits read as 0", "", "", "abc", "-", {0, 0, 0, 0}},
        {"leading zeros and signs", "00000007", "+3", "-2", "09", {7, 3, -2, 9}},
        {"exponent", "1.5E3", "", "2D2", "", {1500, 0, 200, 0}},
    };
    for (const auto& c : cases) {
        NuclideIndexRecord record;
        const std::string bytes = fixture::index_record("X", c.ingestion_first, c.ingestion_count,
                                                        c.inhalation_first, c.inhalation_count);
        // Checked before the copy, since a longer text would run past the end of record.bytes.
        ASSERT_EQ(bytes.size(), std::size_t(IndexRecordLength));
        std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
        EXPECT_EQ(record.ingestion_first_record(), c.expected[0]) << c.what;
        EXPECT_EQ(record.ingestion_form_count(), c.expected[1]) << c.what;
        EXPECT_EQ(record.inhalation_first_record(), c.expected[2]) << c.what;
        EXPECT_EQ(record.inhalation_form_count(), c.expected[3]) << c.what;
    }
}

TEST(IndexRecord, TheRecordFoundIsTheOneWhoseNumbersAreTaken) {
    auto names = fixture::index_names();
    std::string bytes;
    for (int n = 1; n <= IndexRecordCount; ++n)
        bytes += fixture::index_record(names[n - 1], n, n % 11);
    IndexProbe probe(bytes);
    const int found = probe.find("K0321");
    ASSERT_EQ(found, 321);
    // Each record carries its own number n as first ingestion record, n + 7 for inhalation, and n
    // % 11 and n % 11 + 1 as counts. For 321 this gives 321, 328, 2 and 3, so numbers taken from a
    // neighbouring record would be noticed.
    const auto& record = probe.index().read_record(found);
    EXPECT_EQ(block_location(record, IntakeRoute::Ingestion).first_record, 321);
    EXPECT_EQ(block_location(record, IntakeRoute::Ingestion).form_count, 321 % 11);
    EXPECT_EQ(block_location(record, IntakeRoute::Inhalation).first_record, 328);
    EXPECT_EQ(block_location(record, IntakeRoute::Inhalation).form_count, 321 % 11 + 1);
}

}  // namespace
}  // namespace pellion
