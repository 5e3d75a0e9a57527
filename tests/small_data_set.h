// A small but complete DATA folder for whole-run tests: a 733-record index in
// which a few names have blocks, one-form risk blocks whose coefficients vary
// by site and sex but not by age (so every weighted mean is the coefficient),
// a life table in which nobody lives past 104, and constant intake rates.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "test_files.h"

namespace pellion::small_data_set {

namespace fs = std::filesystem;

inline constexpr int RecordsPerBlock = 1 + 14 * (1 + 111);

inline std::string printed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

inline std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

struct IndexEntry {
    std::string name;
    int ingestion_first = 0, ingestion_forms = 0;
    int inhalation_first = 0, inhalation_forms = 0;
};

// The entries, filled up to 733 with names of no block (Q000, Q001, ...).
inline std::string index_bytes(std::vector<IndexEntry> entries, bool sort = true) {
    for (int n = 0; static_cast<int>(entries.size()) < 733; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Q%03d", n);
        entries.push_back({name, 0, 0, 0, 0});
    }
    if (sort) {
        std::sort(entries.begin(), entries.end(),
                  [](const IndexEntry& a, const IndexEntry& b) { return a.name < b.name; });
    }
    std::string index;
    for (const IndexEntry& e : entries) {
        char record[64];
        std::snprintf(record, sizeof record, "%-7s%10s%8d%2d%8d%2d\r\n", e.name.c_str(), "",
                      e.ingestion_first, e.ingestion_forms, e.inhalation_first, e.inhalation_forms);
        index += record;
    }
    return index;
}

inline std::string organ_name(int site) {
    return "Organ" + std::to_string(site);
}

// One form: male mortality site x 1e-10, female site x 2e-10, male morbidity
// site x 3e-10, female site x 4e-10 at every age.
inline std::string risk_block(std::string_view label, std::string (*site_name)(int) = organ_name) {
    std::string block = padded(std::string(label), 59) + "\r\n";
    for (int site = 1; site <= 14; ++site) {
        block += padded("Site " + std::to_string(site) + ": " + site_name(site), 59) + "\r\n";
        const std::string age_record =
            "   " + printed("%10.3E", site * 1e-10) + printed("%9.2E", site * 2e-10) +
            std::string(9, ' ') + printed("%10.3E", site * 3e-10) + printed("%9.2E", site * 4e-10) +
            std::string(9, ' ') + "\r\n";
        for (int age = 0; age <= 110; ++age) block += age_record;
    }
    return block;
}

// Surv90e.dat (nobody alive past 104) and usage.dat (constant rates) in base/DATA.
inline void write_population(const fs::path& base) {
    std::string life = "Life table\r\nfor tests\r\n  age            male     female\r\n";
    for (int age = 0; age <= 110; ++age) {
        const double male = age < 105 ? 100000.0 - 800.0 * age : 0.0;
        const double female = age < 105 ? 100000.0 - 700.0 * age : 0.0;
        life += printed("%6.0f", age) + std::string(11, ' ') + printed("%11.1f", male) +
                printed("%11.1f", female) + "\r\n";
    }
    test_files::write_file(base / "DATA" / "Surv90e.dat", life);

    std::string usage = "Intake rates\r\nfor tests\r\nper day\r\n  age\r\n";
    for (int age = 0; age <= 110; ++age) {
        usage += printed("%7.0f", age);
        for (const double rate : {15.0, 14.0, 1.5, 1.2, 2500.0, 2000.0}) {
            usage += printed("%10.3f", rate);
        }
        usage += "\r\n";
    }
    test_files::write_file(base / "DATA" / "usage.dat", usage);
}

}  // namespace pellion::small_data_set
