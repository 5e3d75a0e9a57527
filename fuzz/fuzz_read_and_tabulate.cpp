// The whole command-line path from the reference files to the tables, on a
// small sound data set with one of its files damaged by the input: check-data
// and tabulate never crash, and a tabulate that succeeds writes finite numbers
// only and nothing on standard error.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/clock.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

class FixedClock final : public pellion::Clock {
  public:
    pellion::LocalDateTime now() override { return {2013, 1, 5, 9, 7}; }
};

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string printed(const char* format, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Three nuclides sharing one block of one form, then 730 without coefficients.
std::vector<std::string> sound_files() {
    std::string index;
    for (int n = 1; n <= 733; ++n) {
        char name[8];
        std::snprintf(name, sizeof name, "N%03d", n);
        const char* count = n <= 3 ? " 1" : " 0";
        index += padded(name, 7) + "          " + "       1" + count + "       1" + count + "\r\n";
    }
    std::string risk = padded("Form 1", 59) + "\r\n";
    for (int site = 1; site <= 14; ++site) {
        risk += padded("Site " + std::to_string(site) + ": Organ", 59) + "\r\n";
        for (int age = 0; age <= 110; ++age) {
            risk += "   " + printed("%10.3E", site * 1e-10) + printed("%9.2E", site * 2e-10) +
                    std::string(9, ' ') + printed("%10.3E", site * 3e-10) +
                    printed("%9.2E", site * 4e-10) + std::string(9, ' ') + "\r\n";
        }
    }
    std::string life = "Life table\r\n\r\nage male female\r\n";
    std::string usage = "Intake rates\r\nper day\r\n\r\nage inh water diet\r\n";
    for (int age = 0; age <= 110; ++age) {
        life += printed("%6.0f", age) + std::string(11, ' ') +
                printed("%11.0f", 100000.0 - 800 * age) + printed("%11.0f", 100000.0 - 700 * age) +
                "\r\n";
        usage += printed("%7.0f", age);
        for (double rate : {15.0, 14.0, 1.5, 1.2, 2500.0, 2000.0}) usage += printed("%10.4E", rate);
        usage += "\r\n";
    }
    return {index, risk, risk, life, usage};
}

const char* const FileNames[] = {"RskInd.NDX", "KARVOINH.RSK", "KARVOING.RSK", "Surv90e.dat",
                                 "usage.dat"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellion;
    static const std::vector<std::string> sound = sound_files();
    fuzz::InputReader input(data, size);
    const bool inhalation = (input.byte() & 1) != 0;
    const std::uint8_t which = input.byte();
    const auto offset = input.value<std::uint32_t>();
    const std::string_view damage = input.rest();

    const fs::path base = fuzz::scratch_folder() / "set";
    fs::create_directories(base / "DATA");
    for (int f = 0; f < 5; ++f) {
        std::string bytes = sound[std::size_t(f)];
        if (f == which % 5) {
            // Bytes overwritten in place, or (high bit) the file cut there and the input appended.
            const std::size_t at = bytes.empty() ? 0 : offset % bytes.size();
            if (which & 0x80) {
                bytes.resize(at);
                bytes += damage;
            } else {
                bytes.replace(at, std::min(damage.size(), bytes.size() - at), damage);
            }
        }
        std::ofstream out(base / "DATA" / FileNames[f], std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) std::abort();
    }

    FixedClock clock;
    const std::string folder = base.string();
    const char* const check[] = {"pellion", "check-data", "--data", folder.c_str()};
    std::ostringstream check_out, check_err;
    const int checked = run_command_line(4, check, clock, check_out, check_err, false);
    FUZZ_CHECK(checked == ExitSuccess || checked == ExitDataProblem);

    const char* const tabulate[] = {
        "pellion", "tabulate", "--all",       "--route", inhalation ? "h" : "g",
        "--ages",  "0,110",    "--format",    "csv",     "--jobs",
        "1",       "--data",   folder.c_str()};
    std::ostringstream out, err;
    const int status = run_command_line(13, tabulate, clock, out, err, false);
    FUZZ_CHECK(status == ExitSuccess || status == ExitDataProblem || status == ExitUsage);
    if (status == ExitSuccess) {
        FUZZ_CHECK(err.str().empty());
        const std::string text = out.str();
        FUZZ_CHECK(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos);
    } else {
        FUZZ_CHECK(!err.str().empty());
    }
    // A data set that check-data passes is one tabulate can use; only the
    // range (nobody alive, no intake, an intake that overflows) can still be refused.
    if (checked == ExitSuccess && status == ExitDataProblem) {
        FUZZ_CHECK(err.str().find("overflows") != std::string::npos);
    }
    return 0;
}
