// End-to-end runs of the dialogue on a scripted console over a small data set.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogue.h"
#include "file_size_limit.h"
#include "refdata/source_file.h"
#include "small_data_set.h"
#include "test_files.h"
#include "test_system.h"
#include "textio/scripted_backend.h"

namespace pellion {
namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;
using namespace small_data_set;

constexpr unsigned char YellowOnBlue = 0x1E;
constexpr unsigned char WhiteOnBlue = 0x1F;

// DATA with an index of 733 names (a few with blocks), one block per risk
// file, a life table in which nobody lives past 104, and constant intake rates;
// and an empty Output.
void make_data_set(const fs::path& base) {
    fs::create_directories(base / "DATA");
    fs::create_directories(base / "Output");

    const std::string index = index_bytes({
        {"Am-241", 1, 1, 1, 1},
        {"Ab/1", 1, 1, 1, 1},
        {"Zz-9", 1, 1, 1 + RecordsPerBlock, 1},  // inhalation block past the end
    });
    ASSERT_EQ(index.size(), 733u * 39u);
    write_file(base / "DATA" / "RskInd.NDX", index);
    write_file(base / "DATA" / "KARVOINH.RSK", risk_block("Inhalation - F   5.0E-04"));
    write_file(base / "DATA" / "KARVOING.RSK", risk_block("Form 1:  5.0E-04"));
    write_population(base);
}

class FakeClock final : public Clock {
  public:
    explicit FakeClock(std::vector<LocalDateTime> times) : times_(std::move(times)) {}
    LocalDateTime now() override {
        const LocalDateTime t = times_[std::min(calls_, times_.size() - 1)];
        ++calls_;
        return t;
    }

  private:
    std::vector<LocalDateTime> times_;
    std::size_t calls_ = 0;
};

class FakeDesktop final : public Desktop {
  public:
    void open(const fs::path& file) override { opened.push_back(file); }
    std::vector<fs::path> opened;
};

// Keys for the pauses of one age range: the intake block's, and one between
// the two ingestion tables of a one-form nuclide.
std::string range_pauses(char route) {
    return route == 'h' ? " " : "  ";
}

const std::vector<LocalDateTime> StartAndRouteTimes = {{2012, 12, 19, 13, 50},
                                                       {2012, 12, 19, 14, 5}};

// Each run starts the program afresh on a new console with the whole script
// typed ahead; a run whose script runs out stops where the program waits, so
// the screen can be read at that point.
class DialogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = test_system::fresh_folder("dialogue");
        top_ = base_;
        make_data_set(base_);
    }
    void TearDown() override {
        std::error_code ignored;
        if (fs::is_directory(output(), ignored)) {
            fs::permissions(output(), fs::perms::owner_all, ignored);
        }
        fs::remove_all(top_);
    }

    fs::path output() const { return base_ / "Output"; }
    fs::path scratch() const { return output() / "Scratch.TXT"; }

    // True when the program came to its end; false when the script ran out first.
    bool run(std::string_view typed, std::vector<LocalDateTime> times = StartAndRouteTimes) {
        prepare(std::move(times));
        keys_->type(typed);
        return run_script();
    }

    // Keys typed, then the user's request to leave, then keys that would carry
    // the run on had they been read.
    static constexpr std::string_view KeysBehindLeave = "y\r30, 40\r  n\r ";
    bool run_and_leave(std::string_view typed) {
        prepare(StartAndRouteTimes);
        keys_->type(typed);
        keys_->push(KeyEvent::leave());
        keys_->type(KeysBehindLeave);
        return run_script();
    }

    void prepare(std::vector<LocalDateTime> times) {
        // A run whose script ran out stopped as if killed, leaving its working
        // report; the next run of the same test starts as from a clean folder.
        std::error_code unreachable;
        if (abandoned_ && fs::is_directory(output(), unreachable)) {
            for (const auto& entry : fs::directory_iterator(output())) {
                if (entry.path().filename().string().starts_with("Scratch") &&
                    entry.is_regular_file() && entry.file_size() > 0) {
                    fs::remove(entry.path());
                }
            }
        }
        abandoned_ = false;
        keys_ = std::make_unique<ScriptedBackend>();
        console_ = std::make_unique<Console>(*keys_);
        clock_ = std::make_unique<FakeClock>(std::move(times));
        desktop_ = FakeDesktop{};
        result_ = DialogueResult{};
    }
    bool run_script() {
        try {
            result_ = run_dialogue(*console_, *clock_, desktop_, base_);
            return true;
        } catch (const ScriptExhausted&) {
            abandoned_ = true;
            return false;
        }
    }

    // A fresh Output folder, for tables of cases that each publish a report.
    void empty_output() {
        fs::remove_all(output());
        fs::create_directory(output());
    }

    std::string row(int r) const {
        std::string text = console_->row_text(r);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    unsigned char colour(int r, int c) const { return console_->cell(r, c).attribute; }
    const Console& console() const { return *console_; }

    fs::path base_;
    fs::path top_;  // the temporary folder, which base_ may lie under
    std::unique_ptr<ScriptedBackend> keys_;
    std::unique_ptr<Console> console_;
    std::unique_ptr<FakeClock> clock_;
    FakeDesktop desktop_;
    DialogueResult result_;
    bool abandoned_ = false;
};

TEST_F(DialogueTest, StartScreenAndNuclidePrompt) {
    ASSERT_FALSE(run(""));
    EXPECT_EQ(keys_->title(),
              "Pellion Ver. 2.2.1    Lifetime cancer risk per unit intake  (Nov 8, 2012)");
    EXPECT_TRUE(keys_->mouse_reporting());
    EXPECT_EQ(row(3), "        Tabulate Age- and Gender-Specific Risk Coefficients: KARVO CD");
    EXPECT_EQ(colour(3, 9), YellowOnBlue);
    EXPECT_EQ(row(4), "");
    EXPECT_EQ(row(5),
              " Pellion tabulates the lifetime risk per unit intake by inhalation or inhalation");
    EXPECT_EQ(row(6), " for a user specific radionuclide and period of intake.");
    EXPECT_EQ(colour(5, 2), WhiteOnBlue);
    EXPECT_EQ(row(7), "");
    EXPECT_EQ(row(8), "");
    EXPECT_EQ(row(9), " Enter Nuclide; e.g., Am-241 or <Enter> to exit ->");
    EXPECT_EQ(colour(9, 2), YellowOnBlue);
    EXPECT_EQ(console().cursor_row(), 9);
    EXPECT_EQ(console().cursor_column(), 52);
    // The report exists from the start.
    EXPECT_TRUE(fs::exists(scratch()));
}

TEST_F(DialogueTest, LeavingAtTheNuclidePromptShowsOnlyTheExitPrompt) {
    for (const std::string_view typed : {"\r", "   \r", ",Am-241\r"}) {
        ASSERT_TRUE(run(std::string(typed) + " ")) << "typed \"" << typed << "\"";
        EXPECT_EQ(result_.exit_code, 0);
        EXPECT_FALSE(result_.report);
        EXPECT_TRUE(desktop_.opened.empty());
        for (int r = 1; r <= 40; ++r) {
            EXPECT_EQ(row(r), r == 4 ? "  Press any key to exit...." : "") << "row " << r;
        }
        EXPECT_EQ(colour(4, 2), YellowOnBlue);
        EXPECT_EQ(colour(30, 30) & 0xF0, 0x10);
        // The empty working report stays behind, alone.
        EXPECT_EQ(read_file(scratch()), "");
        EXPECT_EQ(std::distance(fs::directory_iterator(output()), fs::directory_iterator()), 1);
    }
}

TEST_F(DialogueTest, UnknownNuclideIsRefusedAndTheRowsBlanked) {
    ASSERT_FALSE(run("xx-1\r"));
    EXPECT_EQ(row(9), " Enter Nuclide; e.g., Am-241 or <Enter> to exit -> xx-1");
    EXPECT_EQ(row(10), "");
    EXPECT_EQ(row(11), " Entry is not a valid nuclide.");
    EXPECT_EQ(row(12), " Press any key to continue....");
    EXPECT_EQ(colour(11, 2), YellowOnBlue);

    // Only the first comma-delimited field counts.
    ASSERT_FALSE(run("xx-1\r" + std::string(" ") + "  am-241 , more\r"));
    EXPECT_EQ(row(9), " Enter Nuclide; e.g., Am-241 or <Enter> to exit ->   am-241 , more");
    EXPECT_EQ(row(11), " Intake by In[h]alation or In[g]estion --> h");
    EXPECT_EQ(row(12), "");
    EXPECT_EQ(console().cursor_row(), 11);
    EXPECT_EQ(console().cursor_column(), 44);
}

TEST_F(DialogueTest, QuotedNuclideField) {
    ASSERT_TRUE(run("  \"am-241\", x\r\r\r "));
    ASSERT_TRUE(result_.report);
    EXPECT_EQ(*result_.report, fs::path("Output/Am-241_H121912_1405.TXT"));
}

TEST_F(DialogueTest, RouteAnswersChooseTheReportLetter) {
    struct Case {
        std::string typed;
        char letter;
        int beeps;
    };
    const Case cases[] = {
        {"\r", 'H', 0},    {"   \r", 'H', 0},   {"h\r", 'H', 0},    {"H\r", 'H', 0},
        {"  g\r", 'G', 0}, {"Go on\r", 'G', 0}, {"x\rg\r", 'G', 1},
    };
    for (const Case& c : cases) {
        empty_output();
        ASSERT_TRUE(run("Am-241\r" + c.typed + "\r ")) << "typed \"" << c.typed << "\"";
        const std::string name = std::string("Am-241_") + c.letter + "121912_1405.TXT";
        ASSERT_TRUE(result_.report) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(*result_.report, fs::path("Output") / name) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(keys_->beeps(), c.beeps) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(keys_->pending(), 0u) << "typed \"" << c.typed << "\"";
    }
}

TEST_F(DialogueTest, LeavingAtTheAgePromptPublishesTheEmptyReport) {
    ASSERT_TRUE(run("Am-241\rg\r\r "));
    EXPECT_EQ(result_.exit_code, 0);
    ASSERT_TRUE(result_.report);
    EXPECT_EQ(*result_.report, fs::path("Output/Am-241_G121912_1405.TXT"));
    EXPECT_EQ(read_file(base_ / *result_.report), "");
    EXPECT_FALSE(fs::exists(scratch()));
    ASSERT_EQ(desktop_.opened.size(), 1u);
    EXPECT_EQ(desktop_.opened[0], output() / "Am-241_G121912_1405.TXT");
}

// The ages of the first range in a report, as printed after their labels.
std::pair<std::string, std::string> first_ages(const std::string& report) {
    const auto line_after = [&](std::string_view label) {
        const std::size_t at = report.find(label);
        if (at == std::string::npos) return std::string("(missing)");
        const std::size_t end = report.find("\r\n", at);
        return report.substr(at + label.size(), end - at - label.size());
    };
    return {line_after(" Age of Initial Exposure: "), line_after(" Age of Final Exposure:   ")};
}

TEST_F(DialogueTest, TypedAgeLinesGiveTheseRanges) {
    struct Case {
        std::string typed;
        int initial_age;
        int final_age;
    };
    const Case cases[] = {
        {"5, 25", 5, 25},   {"5,25", 5, 25},      {"25, 5", 25, 26},    {"5,", 5, 6},
        {"5, 0", 5, 6},     {",25", 0, 25},       {"4.5, 10.5", 4, 10}, {"5.5, 6.5", 6, 7},
        {"abc, def", 0, 1}, {"5, 25, 30", 5, 25}, {"0, 110", 0, 110},
    };
    for (const Case& c : cases) {
        empty_output();
        ASSERT_TRUE(run("Am-241\r\r" + c.typed + "\r" + range_pauses('h') + "n\r "))
            << "typed \"" << c.typed << "\"";
        ASSERT_TRUE(result_.report) << c.typed;
        const auto [initial, final] = first_ages(read_file(base_ / *result_.report));
        EXPECT_EQ(initial, " " + std::to_string(c.initial_age) + " ")
            << "typed \"" << c.typed << "\"";
        EXPECT_EQ(final, " " + std::to_string(c.final_age) + " ") << "typed \"" << c.typed << "\"";
        EXPECT_EQ(keys_->pending(), 0u) << "typed \"" << c.typed << "\"";
    }
}

TEST_F(DialogueTest, AgeLineWithoutCommaIsRefused) {
    ASSERT_FALSE(run("Am-241\r\r5 25\r"));
    EXPECT_EQ(row(13),
              " Initial and Final Ages at Exposure (e.g., 5, 25) or Enter to exit -> 5 25");
    EXPECT_EQ(row(15), " Incorrect input - comma missing");
    EXPECT_EQ(row(16), " Press any key to continue....");
    EXPECT_EQ(colour(15, 2), YellowOnBlue);

    // The blanking covers the prompt's 70 columns; what was typed beyond stays
    // until it is typed over.
    ASSERT_FALSE(run("Am-241\r\r5 25\r "));
    EXPECT_EQ(row(13),
              " Initial and Final Ages at Exposure (e.g., 5, 25) or Enter to exit -> 5 25");
    EXPECT_EQ(row(15), "");
    EXPECT_EQ(row(16), "");
    EXPECT_EQ(console().cursor_row(), 13);
    EXPECT_EQ(console().cursor_column(), 71);
}

TEST_F(DialogueTest, AgesOutsideTheTableAreRefused) {
    for (const std::string_view typed : {"5, 111", "-1, 5", "110, 0", "200, 300"}) {
        ASSERT_FALSE(run("Am-241\r\r" + std::string(typed) + "\r"));
        EXPECT_EQ(row(15), " Ages must lie between 0 and 110") << "typed \"" << typed << "\"";
        EXPECT_EQ(row(16), " Press any key to continue....");
    }
    ASSERT_FALSE(run("Am-241\r\r5, 111\r "));
    for (const int r : {14, 15, 16}) EXPECT_EQ(row(r), "") << r;
}

TEST_F(DialogueTest, RangeWithNobodyAliveIsRefusedAndAnotherAccepted) {
    // Nobody in the life table lives past 104.
    ASSERT_FALSE(run("Am-241\r\r106, 108\r"));
    const std::string message = row(15);
    // One blank in, as every other message.
    EXPECT_EQ(message, " No males alive at age 106 in the life table");
    EXPECT_EQ(colour(15, 2), YellowOnBlue);

    ASSERT_TRUE(run("Am-241\r\r106, 108\r 5, 25\r" + range_pauses('h') + "n\r "));
    ASSERT_TRUE(result_.report);
    const std::string report = read_file(base_ / *result_.report);
    EXPECT_EQ(first_ages(report).first, " 5 ");
    EXPECT_EQ(report.find(" 106 "), std::string::npos);
}

std::string head(std::string_view date_line, int indent) {
    return std::string(14, ' ') + " KARVO Age- and Gender-Specific Risk Coefficients\r\n" +
           std::string(indent, ' ') + std::string(date_line) + "\r\n\r\n";
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST_F(DialogueTest, TwoRangesMakeOneReportWithTwoHeads) {
    const std::string first_range = "Am-241\rg\r5, 25\r" + range_pauses('g');
    ASSERT_FALSE(run(first_range + "\r"));
    // The redrawn screen, waiting for the next range.
    EXPECT_EQ(row(3), "        Tabulate Age- and Gender-Specific Risk Coefficients: KARVO CD");
    EXPECT_EQ(row(9), " Enter Nuclide; e.g., Am-241 or <Enter> to exit -> Am-241");
    EXPECT_EQ(row(10), "");
    EXPECT_EQ(row(11), " Intake by In[h]alation or In[g]estion --> g");
    EXPECT_EQ(row(12), "");
    EXPECT_EQ(row(13), " Initial and Final Ages at Exposure (e.g., 5, 25) or Enter to exit ->");
    EXPECT_EQ(colour(9, 2), YellowOnBlue);
    EXPECT_EQ(colour(11, 2), YellowOnBlue);
    for (int r = 14; r <= 40; ++r) EXPECT_EQ(row(r), "") << "row " << r;

    ASSERT_TRUE(run(first_range + "\r30, 40\r" + range_pauses('g') + "n\r "));
    EXPECT_EQ(keys_->pending(), 0u);
    ASSERT_TRUE(result_.report);
    EXPECT_EQ(*result_.report, fs::path("Output/Am-241_G121912_1405.TXT"));
    const std::string report = read_file(base_ / *result_.report);
    // "December 19, 2012" has 17 characters: (78 - 17) / 2 = 30 blanks before it.
    const std::string range_head = head("December 19, 2012", 30);
    EXPECT_EQ(count(report, range_head), 2u);
    EXPECT_EQ(report.find(range_head), 0u);
    const std::size_t second = report.find(range_head, 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(first_ages(report.substr(0, second)).first, " 5 ");
    EXPECT_EQ(first_ages(report.substr(second)).first, " 30 ");
    EXPECT_EQ(first_ages(report.substr(second)).second, " 40 ");
}

TEST_F(DialogueTest, WorkingReportHoldsEveryFinishedLine) {
    // Stopped at the intake block's key wait, as when the terminal is closed.
    ASSERT_FALSE(run("Am-241\r\r5, 25\r"));
    const std::string so_far = read_file(scratch());
    EXPECT_EQ(so_far.find(head("December 19, 2012", 30)), 0u);
    EXPECT_NE(so_far.find(" Inhalation Intake (Bq-inhaled per Bq/m3)\r\n"), std::string::npos);
    EXPECT_TRUE(so_far.ends_with("\r\n"));
    EXPECT_EQ(result_.report, std::nullopt);
}

TEST_F(DialogueTest, ExitScreenNamesTheReport) {
    ASSERT_FALSE(run("Am-241\r\r5, 25\r" + range_pauses('h') + "n\r"));
    EXPECT_EQ(row(3), "        Tabulate Age- and Gender-Specific Risk Coefficients: KARVO CD");
    EXPECT_EQ(row(6), " for a user specific radionuclide and period of intake.");
    for (const int r : {1, 2, 7, 8, 9, 10, 12, 15, 17, 18, 20}) EXPECT_EQ(row(r), "") << r;
    EXPECT_EQ(row(11), " The output written to file Am-241_H121912_1405.TXT in the OUTPUT folder.");
    EXPECT_EQ(row(13),
              " File name is catenation of nuclide, mode of intake (H or G), date (mmddyy)");
    EXPECT_EQ(row(14), " and time (hr min).");
    EXPECT_EQ(row(16), " You may need to delete excess files in the OUTPUT folder in time.");
    EXPECT_EQ(row(19), " Press any key to exit....");
    for (const int r : {11, 13, 14, 16}) EXPECT_EQ(colour(r, 2), WhiteOnBlue) << r;
    EXPECT_EQ(colour(19, 2), YellowOnBlue);
    EXPECT_EQ(console().cursor_row(), 19);
    EXPECT_EQ(console().cursor_column(), 27);
    // Renamed and handed over before the last key.
    EXPECT_TRUE(fs::exists(output() / "Am-241_H121912_1405.TXT"));
    EXPECT_FALSE(fs::exists(scratch()));
    ASSERT_EQ(desktop_.opened.size(), 1u);
    EXPECT_EQ(desktop_.opened[0], output() / "Am-241_H121912_1405.TXT");
}

TEST_F(DialogueTest, RouteChosenAfterMidnightKeepsTheStartDate) {
    ASSERT_TRUE(run("am-241\rg\r5, 25\r" + range_pauses('g') + "n\r ",
                    {{2013, 1, 5, 23, 58}, {2013, 1, 6, 0, 2}}));
    ASSERT_TRUE(result_.report);
    EXPECT_EQ(*result_.report, fs::path("Output/Am-241_G010513_0002.TXT"));
    // "January 05, 2013" has 16 characters: 31 blanks before it.
    EXPECT_EQ(read_file(base_ / *result_.report).find(head("January 05, 2013", 31)), 0u);
}

TEST_F(DialogueTest, AnEarlierReportOfTheSameNameIsKept) {
    write_file(output() / "Am-241_H121912_1405.TXT", "earlier");
    ASSERT_FALSE(run("Am-241\r\r\r"));
    EXPECT_EQ(row(11),
              " The output written to file Am-241_H121912_1405_2.TXT in the OUTPUT folder.");
    EXPECT_EQ(read_file(output() / "Am-241_H121912_1405.TXT"), "earlier");
    EXPECT_EQ(desktop_.opened.at(0), output() / "Am-241_H121912_1405_2.TXT");

    ASSERT_TRUE(run("Am-241\r\r\r "));
    EXPECT_EQ(*result_.report, fs::path("Output/Am-241_H121912_1405_3.TXT"));
    EXPECT_EQ(read_file(output() / "Am-241_H121912_1405.TXT"), "earlier");
}

TEST_F(DialogueTest, ASlashInTheNuclideNameStaysOutOfThePath) {
    ASSERT_TRUE(run("ab/1\r\r\r "));
    ASSERT_TRUE(result_.report);
    EXPECT_EQ(*result_.report, fs::path("Output/Ab_1_H121912_1405.TXT"));
    EXPECT_TRUE(fs::exists(output() / "Ab_1_H121912_1405.TXT"));
}

TEST_F(DialogueTest, MissingReferenceFileEndsTheRunBeforeAnyReport) {
    fs::remove(base_ / "DATA" / "usage.dat");
    ASSERT_TRUE(run(" "));
    EXPECT_EQ(result_.exit_code, 1);
    EXPECT_FALSE(result_.report);
    EXPECT_FALSE(fs::exists(scratch()));
    EXPECT_TRUE(desktop_.opened.empty());
    // Told from row 9, in yellow, the file named, then the exit prompt.
    EXPECT_EQ(colour(9, 2), YellowOnBlue);
    std::string shown;
    for (int r = 9; r <= 20; ++r) shown += console().row_text(r);
    EXPECT_NE(shown.find("usage.dat"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Press any key to exit...."), std::string::npos);
    EXPECT_EQ(shown.find("Enter Nuclide"), std::string::npos);
    EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(DialogueTest, NoOutputFolderIsToldAndNoReportClaimed) {
    fs::remove_all(output());
    ASSERT_FALSE(run(""));
    EXPECT_NE(row(9).find("No report can be written"), std::string::npos) << row(9);
    EXPECT_NE(row(9).find("Output"), std::string::npos) << row(9);
    EXPECT_EQ(colour(9, 2), YellowOnBlue);

    // The message rows are blanked and the run goes on, tables and all.
    ASSERT_FALSE(run(" "));
    EXPECT_EQ(row(9), " Enter Nuclide; e.g., Am-241 or <Enter> to exit ->");
    for (int r = 10; r <= 14; ++r) EXPECT_EQ(row(r), "") << r;

    const std::string whole_run = " Am-241\r\r5, 25\r" + range_pauses('h') + "n\r";
    ASSERT_FALSE(run(whole_run));
    EXPECT_EQ(row(11).rfind(" No report was written: there is no Output folder", 0), 0u) << row(11);
    EXPECT_EQ(row(19), " Press any key to exit....");
    ASSERT_TRUE(run(whole_run + " "));
    EXPECT_EQ(result_.exit_code, 0);
    EXPECT_FALSE(result_.report);
    EXPECT_TRUE(desktop_.opened.empty());
    EXPECT_FALSE(fs::exists(output()));
}

// Without a report the exit screen gives the reason in the rows of the file-name
// scheme, broken at blanks, and the lines below stay where they are.
TEST_F(DialogueTest, ExitScreenWithoutAReportGivesTheReasonInPlaceOfTheScheme) {
    base_ = top_ / "a folder with a name of many words";
    make_data_set(base_);
    fs::remove_all(output());
    const std::string whole_run = " Am-241\r\r5, 25\r" + range_pauses('h') + "n\r";
    ASSERT_FALSE(run(whole_run));
    const std::string reason = row(11) + row(12);
    const std::string root = base_.root_path().string();
    EXPECT_EQ(reason.rfind(" No report was written: there is no Output folder in " + root, 0), 0u)
        << reason;
    EXPECT_TRUE(reason.ends_with("many words.")) << reason;
    EXPECT_NE(row(12), "");
    EXPECT_EQ(row(12)[0], ' ');
    EXPECT_NE(row(12)[1], ' ');
    for (const int r : {13, 14, 15, 17, 18}) EXPECT_EQ(row(r), "") << r;
    EXPECT_EQ(row(16), " You may need to delete excess files in the OUTPUT folder in time.");
    EXPECT_EQ(row(19), " Press any key to exit....");
}

// Folder names reach the 8-bit screen in its code page, and a long one is cut in
// the middle: the message keeps to its rows and the title stays on the screen.
TEST_F(DialogueTest, FolderNamesAreShownInTheCodePageAndShortened) {
    struct Case {
        std::string folder;  // under the temporary folder
        std::string shown;   // the end of the name on the screen
    };
    std::string deep;
    while (deep.size() < 4874) deep += "/" + std::string(200, 'd');
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    std::vector<Case> cases = {
        {"\xC3\x84rger \xCE\xA9", separator + "\xC4rger ?"},
        {"deep" + deep, "..." + std::string(28, 'd')},
    };
    // Windows allows no control character in a name.
    if (!test_system::on_windows) cases.push_back({"tab\there", "/tab?here"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The name is UTF-8, as a path from char text is only on Linux.
        base_ = top_ / fs::path(std::u8string(c.folder.begin(), c.folder.end()));
        if (c.folder.size() < 255) {
            make_data_set(base_);
            fs::remove_all(output());
        }
        // Too deep a folder cannot be made; the data are not found in it then.
        ASSERT_FALSE(run(""));
        std::string shown;
        for (int r = 9; r <= 12; ++r) shown += row(r);
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_EQ(row(3), "        Tabulate Age- and Gender-Specific Risk Coefficients: KARVO CD");
        for (int r = 9; r <= 12; ++r) EXPECT_LE(row(r).size(), 84u) << r;
    }
}

TEST_F(DialogueTest, OutputThatIsNotAFolder) {
    fs::remove_all(output());
    write_file(output(), "a file, not a folder");
    ASSERT_FALSE(run(""));
    EXPECT_NE(row(9).find("No report can be written"), std::string::npos) << row(9);
    ASSERT_TRUE(run(" Am-241\r\r\r "));
    EXPECT_FALSE(result_.report);
    EXPECT_TRUE(desktop_.opened.empty());
    EXPECT_EQ(read_file(output()), "a file, not a folder");
}

TEST_F(DialogueTest, ReadOnlyOutputFolder) {
    if (!test_system::permission_bits_protect()) GTEST_SKIP() << test_system::NoPermissionBits;
    fs::permissions(output(), fs::perms::owner_read | fs::perms::owner_exec);
    ASSERT_FALSE(run(""));
    EXPECT_NE(row(9).find("Permission denied"), std::string::npos) << row(9);
    ASSERT_FALSE(run(" Am-241\r\r\r"));
    EXPECT_EQ(row(11).rfind(" No report was written: ", 0), 0u) << row(11);
    ASSERT_TRUE(run(" Am-241\r\r\r "));
    EXPECT_FALSE(result_.report);
    EXPECT_TRUE(desktop_.opened.empty());
}

TEST_F(DialogueTest, AFailedWriteIsNotReportedAsAReport) {
    if (!test_files::FileSizeLimit::works) GTEST_SKIP() << test_files::NoFileSizeLimit;
    const std::string whole_run = "Am-241\r\r5, 25\r" + range_pauses('h') + "n\r";
    {
        test_files::FileSizeLimit limit(200);
        ASSERT_FALSE(run(whole_run));
    }
    EXPECT_NE(row(11).find("No report was written"), std::string::npos) << row(11);
    EXPECT_NE(row(11).find("File too large"), std::string::npos) << row(11);
    // Cut to whole lines, and not said to hold the complete report.
    EXPECT_EQ(row(12), "");
    EXPECT_LE(read_file(scratch()).size(), 200u);
    {
        test_files::FileSizeLimit limit(200);
        ASSERT_TRUE(run(whole_run + " "));
    }
    EXPECT_FALSE(result_.report);
    EXPECT_FALSE(result_.left_report);
    EXPECT_TRUE(desktop_.opened.empty());
}

// A report an earlier run left unpublished in Scratch.TXT is kept under a name
// that says what it is, the user is told so, and the run goes on as usual.
TEST_F(DialogueTest, AnUnfinishedReportOfAnEarlierRunIsKeptAndToldOf) {
    const std::string earlier = "the tables of a run that was killed\r\n";
    const fs::path kept = output() / "Scratch_kept_121912_1350.TXT";
    write_file(scratch(), earlier);
    ASSERT_TRUE(run(" Am-241\r\r5, 25\r" + range_pauses('h') + "n\r "));
    ASSERT_TRUE(result_.report);
    const std::string report = read_file(base_ / *result_.report);
    EXPECT_EQ(report.find("killed"), std::string::npos);
    EXPECT_NE(report.find("Am-241"), std::string::npos);
    EXPECT_EQ(read_file(kept), earlier);

    fs::remove(kept);
    write_file(scratch(), earlier);
    ASSERT_FALSE(run(""));
    EXPECT_EQ(row(9), " A report that an earlier run left unfinished in Scratch.TXT is kept as");
    EXPECT_EQ(row(10), " Scratch_kept_121912_1350.TXT in the OUTPUT folder.");
    EXPECT_EQ(row(12), " Press any key to continue....");
    EXPECT_EQ(colour(9, 2), YellowOnBlue);
    EXPECT_EQ(read_file(kept), earlier);
    EXPECT_EQ(read_file(scratch()), "");
}

// When the report cannot be given any name, the exit screen and the result
// say where it is, whole; the next run keeps it instead of emptying it.
TEST_F(DialogueTest, AReportThatCannotBeNamedIsSaidToBeWholeInTheWorkingFile) {
    write_file(output() / "Am-241_H121912_1405.TXT", "");
    for (int n = 2; n <= 9999; ++n) {
        write_file(output() / ("Am-241_H121912_1405_" + std::to_string(n) + ".TXT"), "");
    }
    const std::string whole_run = "Am-241\r\r5, 25\r" + range_pauses('h') + "n\r";
    ASSERT_TRUE(run(whole_run + " "));
    EXPECT_FALSE(result_.report);
    ASSERT_TRUE(result_.left_report);
    EXPECT_EQ(*result_.left_report, fs::path("Output/Scratch.TXT"));
    EXPECT_TRUE(desktop_.opened.empty());
    const std::string whole = read_file(scratch());
    EXPECT_NE(whole.find("Am-241"), std::string::npos);

    ASSERT_FALSE(run(" " + whole_run));  // a key for the notice of the kept report
    EXPECT_EQ(
        row(11),
        " No report was written: every name like Am-241_H121912_1405.TXT is taken in Output.");
    EXPECT_EQ(row(12), " The complete report is in Scratch.TXT in the OUTPUT folder.");
    EXPECT_EQ(row(13), "");
    EXPECT_EQ(row(19), " Press any key to exit....");
    // The second run found the first one's report and kept it.
    EXPECT_EQ(read_file(output() / "Scratch_kept_121912_1350.TXT"), whole);
}

// Nothing is written into DATA, however the report folder or the working
// file lead there: a report folder in DATA gets no report, a link in the
// report folder is passed over for a working file of the run's own.
TEST_F(DialogueTest, NoLinkOrPathLeadsTheReportIntoTheData) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool report;
    };
    const Case cases[] = {
        {"Output a link to DATA",
         [&] {
             fs::remove_all(output());
             fs::create_directory_symlink("DATA", output());
         },
         false},
        {"Output a link to a folder in DATA",
         [&] {
             fs::remove_all(output());
             fs::create_directory(base_ / "DATA" / "reports");
             fs::create_directory_symlink(base_ / "DATA" / "reports", output());
         },
         false},
        {"Output a link through .. to DATA",
         [&] {
             fs::remove_all(output());
             fs::create_directory(base_ / "elsewhere");
             fs::create_directory_symlink("elsewhere/../DATA", output());
         },
         false},
        {"Scratch.TXT a link to a reference file",
         [&] { fs::create_symlink(base_ / "DATA" / "usage.dat", scratch()); }, true},
        {"Scratch.TXT a hard link to a reference file",
         [&] { fs::create_hard_link(base_ / "DATA" / "usage.dat", scratch()); }, true},
    };
    const auto listing = [&] {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(base_ / "DATA")) {
            files.push_back(entry.path().string() + " " +
                            (entry.is_regular_file() ? read_file(entry.path()) : "folder"));
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::string whole_run = " Am-241\r\r5, 25\r" + range_pauses('h') + "n\r ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view name = c.name;
        if (!test_system::symbolic_links && name.find(" a link") != std::string_view::npos) {
            std::printf("not tried: %s (%s)\n", c.name, test_system::NoSymbolicLinks);
            continue;
        }
        fs::remove_all(base_);
        make_data_set(base_);
        if (name.find("hard link") != std::string_view::npos &&
            !test_system::hard_links_counted(base_)) {
            std::printf("not tried: %s (the file system does not count a file's names)\n", c.name);
            continue;
        }
        c.arrange();
        const std::vector<std::string> before = listing();
        ASSERT_FALSE(run(""));
        if (!c.report) {
            const std::string notice = row(9) + row(10);
            EXPECT_NE(notice.find("No report can be written: the report folder Output is, or "
                                  "lies in, the folder of reference data DATA"),
                      std::string::npos)
                << notice;
        }
        ASSERT_TRUE(run(whole_run));
        EXPECT_EQ(result_.report.has_value(), c.report);
        EXPECT_EQ(listing(), before);
        if (c.report) {
            EXPECT_EQ(*result_.report, fs::path("Output/Am-241_H121912_1405.TXT"));
            EXPECT_NE(read_file(base_ / *result_.report).find("Am-241"), std::string::npos);
        }
    }
}

TEST_F(DialogueTest, DamagedBlockEndsTheRunWithoutAReport) {
    ASSERT_FALSE(run("zz-9\rh\r"));
    const std::string shown = console().row_text(13) + console().row_text(14);
    EXPECT_NE(shown.find("KARVOINH.RSK"), std::string::npos) << shown;
    EXPECT_EQ(colour(13, 2), YellowOnBlue);

    ASSERT_FALSE(run("zz-9\rh\r "));
    EXPECT_EQ(row(11).rfind(" No report was written: ", 0), 0u) << row(11);
    EXPECT_NE(row(11).find("Zz-9"), std::string::npos) << row(11);
    EXPECT_EQ(row(19), " Press any key to exit....");

    ASSERT_TRUE(run("zz-9\rh\r  "));
    EXPECT_EQ(result_.exit_code, 1);
    EXPECT_FALSE(result_.report);
    EXPECT_TRUE(fs::is_empty(output()));
    EXPECT_TRUE(desktop_.opened.empty());
}

// Fails the opens of one file from the Nth on, or (N = 0) its reads, as an
// I/O error would.
class FailingFile : public FileReading {
  public:
    FailingFile(std::string name, int failing_open)
        : name_(std::move(name)), failing_open_(failing_open) {}
    ReadHandle open(const fs::path& path, std::string& reason) override {
        const bool watched = path.filename() == name_;
        if (watched && failing_open_ > 0 && ++opens_ >= failing_open_) {
            reason = "Input/output error";
            return NoReadHandle;
        }
        const ReadHandle handle = FileReading::open(path, reason);
        if (watched || handle == handle_) handle_ = watched ? handle : NoReadHandle;
        return handle;
    }
    std::int64_t read_at(ReadHandle handle, std::uint64_t offset, std::span<char> out,
                         std::string& reason) override {
        if (handle != handle_) return FileReading::read_at(handle, offset, out, reason);
        reason = "Input/output error";
        return -1;
    }

  private:
    std::string name_;
    int failing_open_;
    int opens_ = 0;
    ReadHandle handle_ = NoReadHandle;
};

// A failed open or read is told like damage, where the file is needed, and
// publishes no report.
TEST_F(DialogueTest, AFileThatCannotBeReadEndsTheRunWithoutAReport) {
    struct Case {
        const char* file;
        int failing_open;
        std::string typed;  // up to the key wait after the message
        int row;
        const char* told;
    };
    const std::vector<Case> cases = {
        {"RskInd.NDX", 1, "", 9, "DATA/RskInd.NDX: cannot be opened for reading (Input/output"},
        // The index passes the look at start, then cannot be opened.
        {"RskInd.NDX", 2, "", 9, "DATA/RskInd.NDX: cannot be opened for reading (Input/output"},
        {"RskInd.NDX", 0, "am-241\r", 11, "DATA/RskInd.NDX: cannot be read (Input/output"},
        {"KARVOINH.RSK", 2, "am-241\rh\r", 13,
         "DATA/KARVOINH.RSK: cannot be opened for reading (Input/output"},
        {"KARVOINH.RSK", 0, "am-241\rh\r", 13, "DATA/KARVOINH.RSK: cannot be read (Input/output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        empty_output();
        FailingFile failing(c.file, c.failing_open);
        UseFileReading use(failing);
        ASSERT_FALSE(run(c.typed));
        std::string shown;
        for (int r = c.row; r <= c.row + 3; ++r) shown += console().row_text(r);
        EXPECT_NE(shown.find(c.told), std::string::npos) << shown;

        ASSERT_TRUE(run(c.typed + "  "));
        EXPECT_EQ(result_.exit_code, 1);
        EXPECT_FALSE(result_.report);
        EXPECT_TRUE(desktop_.opened.empty());
        for (const auto& entry : fs::directory_iterator(output())) {
            EXPECT_EQ(fs::file_size(entry.path()), 0u) << entry.path();
        }
    }
}

TEST_F(DialogueTest, TheSameNuclideIsSoundForTheOtherRoute) {
    ASSERT_TRUE(run("zz-9\rg\r5, 25\r" + range_pauses('g') + "n\r "));
    EXPECT_EQ(result_.exit_code, 0);
    ASSERT_TRUE(result_.report);
    EXPECT_EQ(*result_.report, fs::path("Output/Zz-9_G121912_1405.TXT"));
}

// Leaving from anywhere ends the run at once and handles the report as
// leaving at the current prompt does: nothing chosen yet, nothing published; a
// route chosen, the report so far is; a range begun is written to its end.
TEST_F(DialogueTest, LeavingAtAnyPointHandlesTheReportAsLeavingAtThePromptDoes) {
    const std::string range = "Am-241\rg\r5, 25\r";
    ASSERT_TRUE(run(range + range_pauses('g') + "n\r "));
    ASSERT_TRUE(result_.report);
    const std::string whole_range = read_file(base_ / *result_.report);
    ASSERT_FALSE(whole_range.empty());

    enum class Fate { Nothing, EmptyReport, WholeRange };
    struct Case {
        const char* where;
        std::string typed;
        Fate fate;
    };
    const Case cases[] = {
        {"nuclide prompt", "am-2", Fate::Nothing},
        {"pause after an unknown nuclide", "xx-1\r", Fate::Nothing},
        {"route question", "Am-241\r", Fate::Nothing},
        {"route question, g typed", "Am-241\rg", Fate::Nothing},
        {"age prompt", "Am-241\rg\r", Fate::EmptyReport},
        {"age prompt, half a range typed", "Am-241\rg\r5, 2", Fate::EmptyReport},
        {"pause after a refused range", "Am-241\rg\r5 25\r", Fate::EmptyReport},
        {"intake block", range, Fate::WholeRange},
        {"between the tables", range + " ", Fate::WholeRange},
        {"continue question", range + "  ", Fate::WholeRange},
        {"continue question, y typed", range + "  y", Fate::WholeRange},
        {"age prompt of the next range", range + "  \r", Fate::WholeRange},
        {"exit key wait", range + "  n\r", Fate::WholeRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        empty_output();
        ASSERT_TRUE(run_and_leave(c.typed));
        EXPECT_EQ(keys_->pending(), KeysBehindLeave.size());
        EXPECT_EQ(result_.exit_code, 0);
        if (c.fate == Fate::Nothing) {
            EXPECT_FALSE(result_.report);
            EXPECT_TRUE(desktop_.opened.empty());
            EXPECT_EQ(read_file(scratch()), "");
            EXPECT_EQ(std::distance(fs::directory_iterator(output()), fs::directory_iterator()), 1);
            continue;
        }
        ASSERT_TRUE(result_.report);
        EXPECT_EQ(*result_.report, fs::path("Output/Am-241_G121912_1405.TXT"));
        EXPECT_EQ(read_file(base_ / *result_.report),
                  c.fate == Fate::WholeRange ? whole_range : std::string());
        EXPECT_FALSE(fs::exists(scratch()));
        ASSERT_EQ(desktop_.opened.size(), 1u);
        EXPECT_EQ(desktop_.opened[0], output() / "Am-241_G121912_1405.TXT");
    }
}

}  // namespace
}  // namespace pellion
