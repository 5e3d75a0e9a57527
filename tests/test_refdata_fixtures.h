// Small reference files written by the refdata tests into a temporary folder.
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "refdata/tables.h"
#include "test_files.h"

namespace pellion::fixture {

namespace fs = std::filesystem;

using test_files::read_file;
using test_files::TempDir;
using test_files::write_file;

inline std::string right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text.substr(0, width)
                                : std::string(width - text.size(), ' ') + text;
}
inline std::string left(const std::string& text, std::size_t width) {
    return text.size() >= width ? text.substr(0, width)
                                : text + std::string(width - text.size(), ' ');
}

// --- nuclide index -----------------------------------------------------------

// One 39-byte record; the unread bytes hold digits so that a field read too
// wide picks them up.
inline std::string index_record(const std::string& name, const std::string& ingestion_first,
                                const std::string& ingestion_count,
                                const std::string& inhalation_first,
                                const std::string& inhalation_count) {
    return left(name, 7) + "1234567890" + right(ingestion_first, 8) + right(ingestion_count, 2) +
           right(inhalation_first, 8) + right(inhalation_count, 2) + "\r\n";
}

inline std::string index_record(const std::string& name, int first = 1, int count = 1) {
    return index_record(name, std::to_string(first), std::to_string(count),
                        std::to_string(first + 7), std::to_string(count + 1));
}

// Sorted names K0001..K0733, one per record number.
inline std::vector<std::string> index_names() {
    std::vector<std::string> names;
    char buffer[16];
    for (int n = 1; n <= IndexRecordCount; ++n) {
        std::snprintf(buffer, sizeof buffer, "K%04d", n);
        names.emplace_back(buffer);
    }
    return names;
}

inline std::string index_bytes(const std::vector<std::string>& names) {
    std::string bytes;
    for (const auto& name : names) bytes += index_record(name);
    return bytes;
}

// --- risk files ---------------------------------------------------------------

// A 61-byte record: 59 characters and CR LF.
inline std::string text_record(const std::string& text) {
    return left(text, 59) + "\r\n";
}

// An age record with the four coefficient fields right-aligned and digits in
// every unread byte around them.
inline std::string age_record(const std::string& mortality_male,
                              const std::string& mortality_female,
                              const std::string& morbidity_male,
                              const std::string& morbidity_female) {
    return "999" + right(mortality_male, 10) + right(mortality_female, 9) + "777777777" +
           right(morbidity_male, 10) + right(morbidity_female, 9) + "888888888" + "\r\n";
}

// Every coefficient of a generated block tells where it came from:
// code = form * 100000 + site * 1000 + age index; mortality male code,
// mortality female -code, morbidity male code + 0.5, morbidity female code * 100
// (written with a D exponent).
inline long block_code(int form, int site, int age) {
    return form * 100000L + site * 1000L + age;
}

inline std::string form_label(int form) {
    return "Form " + std::to_string(form) + " label";
}
inline std::string site_text(int form, int site) {
    return "Site " + std::to_string(site) + ": F" + std::to_string(form) + " site " +
           std::to_string(site);
}

inline std::string block_records(int count) {
    std::string bytes;
    for (int f = 1; f <= count; ++f) {
        bytes += text_record(form_label(f));
        for (int s = 1; s <= SiteCount; ++s) {
            bytes += text_record(site_text(f, s));
            for (int k = 1; k <= AgeRowCount; ++k) {
                const std::string code = std::to_string(block_code(f, s, k));
                bytes += age_record(code, "-" + code, code + ".5", code + "D2");
            }
        }
    }
    return bytes;
}

// Records that must never be loaded: their text and numbers differ from a block's.
inline std::string filler_records(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += age_record("4444", "4444", "4444", "4444");
    return bytes;
}

// --- text tables ----------------------------------------------------------------

inline std::string life_table_line(double age, const std::string& male, const std::string& female) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%6g", age);
    // Columns 7-17 and 40 onward are unread and hold digits.
    return std::string(buffer) + "12345678901" + right(male, 11) + right(female, 11) + "987654";
}

// Header lines (one of them blank) and 111 rows: age k - 1, male 100000 - 10 (k - 1),
// female 100000 - 5 (k - 1).
inline std::vector<std::string> life_table_lines() {
    std::vector<std::string> lines = {"Life table", "", "age        male   female"};
    for (int k = 1; k <= AgeRowCount; ++k)
        lines.push_back(life_table_line(k - 1, std::to_string(100000 - 10 * (k - 1)),
                                        std::to_string(100000 - 5 * (k - 1))));
    return lines;
}

// Six 10-character fields that fill their columns completely, so that a field
// read too wide runs into its neighbour: column c (1..6) of row k holds
// c * 1000 + k + 0.5.
inline std::string intake_line(int k) {
    std::string line = "abc1234";
    char buffer[16];
    for (int c = 1; c <= 6; ++c) {
        std::snprintf(buffer, sizeof buffer, "%10.4E", c * 1000 + k + 0.5);
        line += buffer;
    }
    return line + "99";
}

inline std::vector<std::string> intake_lines() {
    std::vector<std::string> lines = {"Intake rates", "per day", "", "age inh water diet"};
    for (int k = 1; k <= AgeRowCount; ++k) lines.push_back(intake_line(k));
    return lines;
}

inline std::string join(const std::vector<std::string>& lines, const std::string& end) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + end;
    return bytes;
}

// A complete, valid DATA folder under base.
inline void write_data_folder(const fs::path& base, const std::string& folder = "DATA") {
    const fs::path data = base / folder;
    write_file(data / "RskInd.NDX", index_bytes(index_names()));
    write_file(data / "KARVOINH.RSK", block_records(1));
    write_file(data / "KARVOING.RSK", block_records(2));
    write_file(data / "Surv90e.dat", join(life_table_lines(), "\r\n"));
    write_file(data / "usage.dat", join(intake_lines(), "\r\n"));
}

}  // namespace pellion::fixture
