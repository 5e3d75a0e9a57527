/*
 * Checks the intake and risk tables in both places they go: the bytes of the report file and the
 * cells of the console. Fixtures with constant rates and risks keep the expected figures simple
 * enough to work out by hand. A TableRun queues one key for each wait a test expects, the tabulate
 * functions write through its console and report, and the report is read back once it is closed.
 * Where a test needs the intake block, it comes before the risk tables and its wait counts among
 * the keys. The form label functions are also called directly, without a console.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/tables_layout.h"
#include "app/tables_view.h"
#include "test_system.h"
#include "textio/scripted_backend.h"

namespace pellion {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view PressAnyKey = " Press any key to continue...";

// Replays keys like the scripted backend and notes, at every key wait, the
// text before the cursor and the colour it is shown in.
class RecordingBackend final : public ConsoleBackend {
  public:
    struct Wait {
        std::string text_before_cursor;
        int foreground;
    };

    // Keeps a pointer, not a copy, so next_event reads the console as it is at that moment. The
    // console must still exist whenever a key is asked for.
    void show(const Console& console) override { console_ = &console; }
    KeyEvent next_event() override {
        if (console_ != nullptr) {
            const std::string row = console_->row_text(console_->cursor_row());
            // Columns count from 1, so the text before the cursor is one shorter than the cursor's
            // column: after the 29 characters of the key prompt the cursor is in column 30. This
            // is noted before the key is handed over, while the prompt is still as the user would
            // see it.
            waits_.push_back(
                {row.substr(0, console_->cursor_column() - 1), console_->foreground()});
        }
        return script_.next_event();
    }
    void beep() override {}
    void set_title(std::string_view) override {}
    void set_screen_size(int, int) override {}
    void set_mouse_reporting(bool) override {}

    ScriptedBackend& script() { return script_; }
    const std::vector<Wait>& waits() const { return waits_; }

  private:
    ScriptedBackend script_;
    const Console* console_ = nullptr;
    std::vector<Wait> waits_;
};

class TempFolder {
  public:
    TempFolder() { path_ = test_system::fresh_folder("tables"); }
    ~TempFolder() {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Binary mode keeps CR LF as it is in the file, which the exact comparisons need. A file that
// cannot be opened reads as an empty string.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits at CR LF and drops the line ends. The last line needs its line end too: start then equals
// the size, while text left over fails the test. Empty input gives no lines and passes.
std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "text after the last line end";
    return lines;
}

std::string trimmed_row(const Console& console, int row) {
    std::string text = console.row_text(row);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

AgeTable constant(double value) {
    AgeTable table{};
    for (int k = 1; k <= AgeRowCount; ++k) table[k] = value;
    return table;
}

// Constant survival and rates: the intake over 5..25 is 365.25 * rate * 20.
PopulationTables fixture_population() {
    PopulationTables p;
    for (int k = 1; k <= AgeRowCount; ++k) p.age_grid[k] = k - 1;
    // The constant survival leaves no trace in the intakes: drinking water for males comes to
    // 365.25 * 2 * 20 = 14610, without a factor of 0.9.
    p.survival_male = constant(0.9);
    p.survival_female = constant(0.9);
    p.rates.inhalation_male = constant(20);
    p.rates.inhalation_female = constant(16);
    p.rates.water_male = constant(2);
    p.rates.water_female = constant(1.5);
    p.rates.diet_male = constant(2500);
    p.rates.diet_female = constant(2000);
    return p;
}

// Every form has, for site s, mortality 2s E-10 and morbidity 4s E-10 at
// every age, for both sexes, so each row shows them whatever the weights.
std::unique_ptr<RiskBlock> fixture_block(std::vector<std::string> labels) {
    auto block = std::make_unique<RiskBlock>();
    // An empty list gives a block without forms, which the pause test uses.
    block->form_count = static_cast<int>(labels.size());
    for (int f = 1; f <= block->form_count; ++f) {
        block->form_labels[f] = labels[f - 1];
        for (int a = 1; a <= AgeRowCount; ++a) {
            for (int s = 1; s <= SiteCount; ++s) {
                for (int g : {Male, Female}) {
                    // Site 14 gets 28e-10 and 56e-10. The site numbers 1 to 14 add up to 105, so
                    // the totals are 210e-10 and 420e-10, the 2.10E-08 and 4.20E-08 of the Total
                    // row.
                    block->mortality.at(a, s, f, g) = 2 * s * 1e-10;
                    block->morbidity.at(a, s, f, g) = 4 * s * 1e-10;
                }
            }
        }
    }
    // The letter case is mixed because the tables must show each word capitalised. The list needs
    // SiteCount names, as the loop below reads one for each site.
    const char* names[] = {"ESOPHAGUS",    "STOMACH", "COLON",      "LIVER",   "LUNG",
                           "bone surface", "SKIN",    "BREAST",     "OVARY",   "BLADDER",
                           "KIDNEY",       "THYROID", "RED MARROW", "RESIDUAL"};
    for (int s = 1; s <= SiteCount; ++s) block->site_names[s] = names[s - 1];
    return block;
}

// Holds what one run of the table functions needs. The order of the members matters: they are
// destroyed in reverse, so the report goes before the folder that holds its file, and the console
// before the backend it was given.
struct TableRun {
    RecordingBackend backend;
    Console console{backend};
    TempFolder folder;
    ReportFile report;

    explicit TableRun(int keys) {
        for (int i = 0; i < keys; ++i) backend.script().type("x");
        // Every run starts with foreground 15 on background 1, so a test can tell whether the
        // yellow 14 of titles and prompts has been set back.
        console.set_colour(15, 1);
        // A constructor cannot hold a fatal gtest assertion, so a failure to create the file is
        // thrown and fails the test with its message.
        if (!report.create(folder.path())) throw std::runtime_error(report.error());
    }
    std::string report_bytes() {
        report.close();
        return read_bytes(folder.path() / ScratchReportName);
    }
};

// Site s has 2s and 4s E-10 in each pair of columns, since averaging two equal sexes changes
// nothing. Names are cut to ten characters, which turns bone surface into Bone Surfa.
const std::string SiteRows =
    " Esophagus   2.00E-10   4.00E-10   2.00E-10   4.00E-10   2.00E-10   4.00E-10\r\n"
    " Stomach     4.00E-10   8.00E-10   4.00E-10   8.00E-10   4.00E-10   8.00E-10\r\n"
    " Colon       6.00E-10   1.20E-09   6.00E-10   1.20E-09   6.00E-10   1.20E-09\r\n"
    " Liver       8.00E-10   1.60E-09   8.00E-10   1.60E-09   8.00E-10   1.60E-09\r\n"
    " Lung        1.00E-09   2.00E-09   1.00E-09   2.00E-09   1.00E-09   2.00E-09\r\n"
    " Bone Surfa  1.20E-09   2.40E-09   1.20E-09   2.40E-09   1.20E-09   2.40E-09\r\n"
    " Skin        1.40E-09   2.80E-09   1.40E-09   2.80E-09   1.40E-09   2.80E-09\r\n"
    " Breast      1.60E-09   3.20E-09   1.60E-09   3.20E-09   1.60E-09   3.20E-09\r\n"
    " Ovary       1.80E-09   3.60E-09   1.80E-09   3.60E-09   1.80E-09   3.60E-09\r\n"
    " Bladder     2.00E-09   4.00E-09   2.00E-09   4.00E-09   2.00E-09   4.00E-09\r\n"
    " Kidney      2.20E-09   4.40E-09   2.20E-09   4.40E-09   2.20E-09   4.40E-09\r\n"
    " Thyroid     2.40E-09   4.80E-09   2.40E-09   4.80E-09   2.40E-09   4.80E-09\r\n"
    " Red Marrow  2.60E-09   5.20E-09   2.60E-09   5.20E-09   2.60E-09   5.20E-09\r\n"
    " Residual    2.80E-09   5.60E-09   2.80E-09   5.60E-09   2.80E-09   5.60E-09\r\n"
    " ---------------------------------------------------------------------------\r\n"
    "  Total      2.10E-08   4.20E-08   2.10E-08   4.20E-08   2.10E-08   4.20E-08\r\n"
    "\r\n"
    "\r\n";

const std::string ColumnHeads =
    "            ------- Male -------  ------ Female ------  ------- Both -------\r\n"
    " Cancer     Mortality  Morbidity  Mortality  Morbidity  Mortality  Morbidity\r\n"
    " ---------------------------------------------------------------------------\r\n";

// Stands once at the head of each risk table and not in the intake block, so counting it counts
// the risk tables.
const std::string Title = "               KARVO Age- and Gender-Specific Risk Coefficients\r\n";

TEST(TablesView, IngestionReportOfOneFormIsLaidOutExactly) {
    const PopulationTables p = fixture_population();
    const auto block = fixture_block({"Form 1 - 1.000E-01"});
    // One key is for the wait after the intake block and one for the pause between the water and
    // diet tables; the last table waits for none.
    TableRun run(2);
    tabulate_intake_factors(run.console, run.report, IntakeRoute::Ingestion, p, 5, 25);
    tabulate_ingestion_risks(run.console, run.report, "Po-210", *block, p, 5, 25);

    // Water 2 and 1.5 L/d, diet 2500 and 2000 kcal/d over 20 years; both sexes
    // weighted 1.05 : 1, e.g. (1.05 * 14610 + 10957.5) / 2.05 = 12828.3.
    const std::string table_head =
        " Radionuclide: Po-210\r\n"
        " Age of Initial Exposure:  5 \r\n"
        " Age of Final Exposure:    25 \r\n";
    const std::string table_tail =
        " f1 value: 1.000E-01\r\n"
        "\r\n"
        "            ----------- Ingestion Risk Coefficient (/Bq-ingested) ----------\r\n" +
        ColumnHeads + SiteRows;
    // The key prompts are absent here: they belong to the screen, and the report runs from one
    // table straight into the next.
    const std::string expected =
        " Age of Initial Exposure:  5 \r\n"
        " Age of Final Exposure:    25 \r\n"
        " Drinking Water Intake (Bq-ingested per Bq/L)\r\n"
        "    Male:  1.46E+04\r\n"
        "  Female:  1.10E+04\r\n"
        "    Both:  1.28E+04\r\n"
        "\r\n"
        " Dietary Intake (Bq-ingested per Bq/kcal)\r\n"
        "    Male:  1.83E+07\r\n"
        "  Female:  1.46E+07\r\n"
        "    Both:  1.65E+07\r\n"
        "\r\n" +
        Title + "\r\n" + table_head + " Intake of: Drinking Water (Organic)\r\n" + table_tail +
        Title + "\r\n" + table_head + " Intake of: Diet (Organic)\r\n" + table_tail;
    EXPECT_EQ(run.report_bytes(), expected);
}

TEST(TablesView, InhalationReportOfOneTypeIsLaidOutExactly) {
    const PopulationTables p = fixture_population();
    const auto block = fixture_block({"Class/Type:  F   1.000E+00"});
    TableRun run(1);
    tabulate_intake_factors(run.console, run.report, IntakeRoute::Inhalation, p, 5, 25);
    tabulate_inhalation_risks(run.console, run.report, "I-131", *block, p, 5, 25);

    // Air 20 and 16 m3/d over 20 years: 146100, 116880 and 131846.3 for both.
    const std::string expected =
        " Age of Initial Exposure:  5 \r\n"
        " Age of Final Exposure:    25 \r\n"
        " Inhalation Intake (Bq-inhaled per Bq/m3)\r\n"
        "    Male:  1.46E+05\r\n"
        "  Female:  1.17E+05\r\n"
        "    Both:  1.32E+05\r\n"
        "\r\n" +
        Title +
        "\r\n"
        " Radionuclide: I-131\r\n"
        " Age of Initial Exposure:  5 \r\n"
        " Age of Final Exposure:    25 \r\n"
        " Route of Intake: Inhalation\r\n"
        " Absorption Type: F\r\n"
        " f1 value: 1.000E+00\r\n"
        "\r\n"
        "            ----------- Inhalation Risk Coefficient (/Bq-inhaled) ----------\r\n" +
        ColumnHeads + SiteRows;
    EXPECT_EQ(run.report_bytes(), expected);
    EXPECT_TRUE(run.backend.script().pending() == 0);
}

TEST(TablesView, ScreenShowsTheLastTableUnderAYellowTitle) {
    const PopulationTables p = fixture_population();
    const auto block = fixture_block({"Form 1 - 1.000E-01"});
    // Without the intake block the one wait falls between water and diet, and the diet table is
    // what stays on the screen.
    TableRun run(1);
    tabulate_ingestion_risks(run.console, run.report, "Po-210", *block, p, 5, 25);
    const Console& c = run.console;
    EXPECT_EQ(trimmed_row(c, 1), "");
    EXPECT_EQ(trimmed_row(c, 2), "               KARVO Age- and Gender-Specific Risk Coefficients");
    // An attribute is background * 16 + foreground: 1 * 16 + 14 = 30 for the title, and 31 for the
    // text below it.
    EXPECT_EQ(c.cell(2, 16).attribute, 1 * 16 + 14);
    EXPECT_EQ(trimmed_row(c, 3), "");
    EXPECT_EQ(trimmed_row(c, 4), " Radionuclide: Po-210");
    EXPECT_EQ(c.cell(4, 2).attribute, 1 * 16 + 15);
    EXPECT_EQ(trimmed_row(c, 7), " Intake of: Diet (Organic)");
    EXPECT_EQ(trimmed_row(c, 8), " f1 value: 1.000E-01");
    EXPECT_EQ(trimmed_row(c, 9), "");
    EXPECT_EQ(trimmed_row(c, 10),
              "            ----------- Ingestion Risk Coefficient (/Bq-ingested) ----------");
    // The 14 sites fill rows 14 to 27 and the rule takes row 28, which puts the total in row 29.
    EXPECT_EQ(trimmed_row(c, 14),
              " Esophagus   2.00E-10   4.00E-10   2.00E-10   4.00E-10   2.00E-10   4.00E-10");
    EXPECT_EQ(trimmed_row(c, 29),
              "  Total      2.10E-08   4.20E-08   2.10E-08   4.20E-08   2.10E-08   4.20E-08");
    // The Total row ends its line, then one more line end and no key wait.
    EXPECT_EQ(c.cursor_row(), 31);
    EXPECT_EQ(c.cursor_column(), 1);
    EXPECT_EQ(c.foreground(), 15);
}

TEST(TablesView, IntakeBlockStartsBelowThePromptAndWaitsInYellow) {
    const PopulationTables p = fixture_population();
    TableRun run(1);
    run.console.locate(13, 1);  // the line of the age prompt, already answered
    tabulate_intake_factors(run.console, run.report, IntakeRoute::Ingestion, p, 5, 25);
    const Console& c = run.console;
    EXPECT_EQ(trimmed_row(c, 13), "");
    // The heading and three lines for water take rows 14 to 17, a blank row follows, and the diet
    // block starts in row 19.
    EXPECT_EQ(trimmed_row(c, 14), " Drinking Water Intake (Bq-ingested per Bq/L)");
    EXPECT_EQ(c.cell(14, 2).attribute, 1 * 16 + 15);
    EXPECT_EQ(trimmed_row(c, 15), "    Male:  1.46E+04");
    EXPECT_EQ(trimmed_row(c, 16), "  Female:  1.10E+04");
    EXPECT_EQ(trimmed_row(c, 17), "    Both:  1.28E+04");
    EXPECT_EQ(trimmed_row(c, 18), "");
    EXPECT_EQ(trimmed_row(c, 19), " Dietary Intake (Bq-ingested per Bq/kcal)");
    EXPECT_EQ(trimmed_row(c, 22), "    Both:  1.65E+07");
    EXPECT_EQ(trimmed_row(c, 23), "");
    // The prompt is still on the screen after its key has been taken; the wait itself does not
    // wipe it.
    EXPECT_EQ(trimmed_row(c, 24), " Press any key to continue...");
    EXPECT_EQ(c.cell(24, 2).attribute, 1 * 16 + 14);
    EXPECT_EQ(c.foreground(), 15);
}

// Tables and key waits for a whole range, intake block included.
TEST(TablesView, OnePauseBetweenNeighbouringTablesAndNoneAfterTheLast) {
    const PopulationTables p = fixture_population();
    // Tables are forms times media, with two media for ingestion and one for inhalation. For n
    // tables there are n - 1 pauses plus the wait of the intake block, so n in all: three forms by
    // ingestion give 6 tables and 5 + 1 waits. Without forms the wait of the intake block remains.
    const struct {
        IntakeRoute route;
        int forms;
        int tables;
        int waits;  // the intake block's wait included
    } cases[] = {
        {IntakeRoute::Ingestion, 1, 2, 2},  {IntakeRoute::Ingestion, 3, 6, 6},
        {IntakeRoute::Inhalation, 1, 1, 1}, {IntakeRoute::Inhalation, 3, 3, 3},
        {IntakeRoute::Ingestion, 0, 0, 1},  {IntakeRoute::Inhalation, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "route " << route_letter(c.route) << ", forms " << c.forms);
        const auto block = fixture_block(std::vector<std::string>(c.forms, "Form 1 - 1.0"));
        TableRun run(c.waits);
        tabulate_intake_factors(run.console, run.report, c.route, p, 5, 25);
        if (c.route == IntakeRoute::Ingestion) {
            tabulate_ingestion_risks(run.console, run.report, "Cs-137", *block, p, 5, 25);
        } else {
            tabulate_inhalation_risks(run.console, run.report, "Cs-137", *block, p, 5, 25);
        }
        ASSERT_EQ(run.backend.waits().size(), std::size_t(c.waits));
        for (const auto& wait : run.backend.waits()) {
            EXPECT_EQ(wait.text_before_cursor, PressAnyKey);
            EXPECT_EQ(wait.foreground, 14);
        }
        const std::string bytes = run.report_bytes();
        int tables = 0;
        // Stepping one past each hit keeps find from returning the same title again.
        for (std::size_t at = 0; (at = bytes.find(Title, at)) != std::string::npos; ++at) ++tables;
        EXPECT_EQ(tables, c.tables);
    }
}

// The dialogue refuses such ranges; should one slip through, nothing is read
// outside the age tables and nothing is shown.
TEST(TablesView, RangeOutsideTheGridWritesNothing) {
    const PopulationTables p = fixture_population();
    const auto block = fixture_block({"Form 1 - 1.0"});
    // In turn: a final age beyond the grid, an initial age below it, and a range of no length.
    for (auto [initial, final] : {std::pair{5, 111}, {-1, 3}, {6, 6}}) {
        TableRun run(0);
        tabulate_intake_factors(run.console, run.report, IntakeRoute::Ingestion, p, initial, final);
        tabulate_ingestion_risks(run.console, run.report, "Po-210", *block, p, initial, final);
        tabulate_inhalation_risks(run.console, run.report, "Po-210", *block, p, initial, final);
        EXPECT_TRUE(run.backend.waits().empty());
        EXPECT_EQ(run.report_bytes(), "");
    }
}

TEST(TablesView, AbsorptionTypeLineTakesOneCharacterAndTheLabel) {
    const PopulationTables p = fixture_population();
    // The labels are read at fixed columns: the type is the 14th character and the f1 value starts
    // at the 18th. The vapour label has four blanks after its V, so one of them stays in front of
    // 1.0. A label that ends too early gives an empty part: "short" has neither, and the second
    // label has no f1 value. The words in brackets go by nuclide and form number, not by label
    // text, so the empty fifth label of Hg-203 still gets them.
    const struct {
        const char* nuclide;
        std::vector<std::string> labels;
        std::vector<std::string> type_lines;  // one per table
        std::vector<std::string> f1_lines;
    } cases[] = {
        {"Hg-203",
         {"Class/Type:  F   0.02", "Class/Type:  M", "short", "Class/Type:  V   1", "",
          "Class/Type:  S   0.1", "Vapour type: V    1.0"},
         {" Absorption Type: F", " Absorption Type: M", " Absorption Type: ",
          " Absorption Type: V (Organic Particulate)", " Absorption Type:  (Organic Particulate)",
          " Absorption Type: S (Organic Particulate)", " Absorption Type: V (Vapor)"},
         {" f1 value: 0.02", " f1 value: ", " f1 value: ", " f1 value: 1",
          " f1 value: ", " f1 value: 0.1", " f1 value:  1.0"}},
        // Type 6 of carbon has no label: its line still ends before the f1 value.
        {"C-14",
         {"Class/Type:  F   1", "Class/Type:  M   1", "Class/Type:  S   1", "Class/Type:  G   1",
          "Class/Type:  G   1", "Class/Type:  G   1"},
         {" Absorption Type: F", " Absorption Type: M", " Absorption Type: S",
          " Absorption Type: G (Carbon Monoxide)", " Absorption Type: G (Carbon Dioxide)",
          " Absorption Type: G"},
         std::vector<std::string>(6, " f1 value: 1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nuclide);
        const auto block = fixture_block(c.labels);
        // There is no intake block here, so the waits are one fewer than the tables: 7 labels need
        // 6 keys.
        TableRun run(static_cast<int>(c.labels.size()) - 1);
        tabulate_inhalation_risks(run.console, run.report, c.nuclide, *block, p, 5, 25);
        const std::vector<std::string> lines = lines_of(run.report_bytes());
        std::vector<std::string> type_lines, f1_lines;
        // The test i + 1 < size keeps lines[i + 1] in range and holds for an empty report too,
        // where size - 1 would wrap around.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].starts_with(" Absorption Type: ")) {
                type_lines.push_back(lines[i]);
                f1_lines.push_back(lines[i + 1]);
            }
        }
        EXPECT_EQ(type_lines, c.type_lines);
        EXPECT_EQ(f1_lines, c.f1_lines);
    }
}

TEST(TablesView, IngestionLineNamesMediumAndLabelOnce) {
    const PopulationTables p = fixture_population();
    // The f1 value starts at the tenth character of an ingestion label. The last label ends before
    // that, so its f1 line has no value.
    const auto block = fixture_block({"Form 1 - 0.1", "Form 2 - 0.05", "tiny"});
    TableRun run(5);
    tabulate_ingestion_risks(run.console, run.report, "S-35", *block, p, 5, 25);
    const std::vector<std::string> lines = lines_of(run.report_bytes());
    std::vector<std::string> intake_lines, f1_lines;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].starts_with(" Intake of: ")) {
            intake_lines.push_back(lines[i]);
            f1_lines.push_back(lines[i + 1]);
        }
    }
    // The medium is the outer loop: all forms of drinking water come before the first form of
    // diet.
    const std::vector<std::string> expected_intake = {" Intake of: Drinking Water (Inorganic)",
                                                      " Intake of: Drinking Water (Organic)",
                                                      " Intake of: Drinking Water (Organic)",
                                                      " Intake of: Diet (Inorganic)",
                                                      " Intake of: Diet (Organic)",
                                                      " Intake of: Diet (Organic)"};
    const std::vector<std::string> expected_f1 = {" f1 value: 0.1",  " f1 value: 0.05",
                                                  " f1 value: ",     " f1 value: 0.1",
                                                  " f1 value: 0.05", " f1 value: "};
    EXPECT_EQ(intake_lines, expected_intake);
    EXPECT_EQ(f1_lines, expected_f1);
}

TEST(FormLabels, IngestionByElementAndForm) {
    // The symbol before the dash must match exactly, case included: h-3 and HG-203 get nothing,
    // and Ho-166 is not taken for H. Hg without a dash still matches, while H3 does not. Forms
    // past the named ones take the last label, as form 10 of H-3 does, and form 0 has none.
    const struct {
        const char* nuclide;
        int form;
        const char* label;
    } cases[] = {
        {"H-3", 1, " (Tritiated Water)"},
        {"H-3", 2, " (Organic Bound)"},
        {"H-3", 3, " (Organic Bound)"},
        {"H-3", 10, " (Organic Bound)"},
        {"S-35", 1, " (Inorganic)"},
        {"S-35", 2, " (Organic)"},
        {"S-35", 3, " (Organic)"},
        {"Hg-203", 1, " (Inorganic)"},
        {"Hg-203", 2, " (Methyl)"},
        {"Hg-203", 3, " (Organic)"},
        {"Hg-197m", 4, " (Organic)"},
        {"Po-210", 1, " (Organic)"},
        {"Po-210", 2, " (Inorganic)"},
        {"Po-210", 3, " (Inorganic)"},
        {"Cs-137", 1, ""},
        {"Cs-137", 2, ""},
        {"h-3", 1, ""},
        {"HG-203", 1, ""},
        {"Ho-166", 1, ""},
        {"H3", 1, ""},
        {"Hg", 2, " (Methyl)"},
        {"H-3", 0, ""},
    };
    for (const auto& c : cases) {
        // A label brings its own leading blank and brackets, so it can be added to a line as it
        // stands, and an empty one adds nothing.
        EXPECT_EQ(ingestion_form_label(c.nuclide, c.form), c.label)
            << c.nuclide << " form " << c.form;
    }
}

TEST(FormLabels, InhalationByElementAndAbsorptionType) {
    const struct {
        const char* nuclide;
        // Type t is at index t - 1. One type number has different meanings by element: type 4 is
        // water vapor for H-3 and carbon monoxide for C-14. Co-60 must not pass for carbon.
        std::vector<std::string> labels;  // types 1 to 8
    } cases[] = {
        {"H-3", {"", "", "", " (Water Vapor)", " (Elemental)", " (Organic)", "", ""}},
        {"C-14", {"", "", "", " (Carbon Monoxide)", " (Carbon Dioxide)", "", "", ""}},
        {"S-35", {"", "", "", " (Dioxide)", " (Carbon Disulfide)", "", "", ""}},
        {"I-131", {"", "", "", "", " (Methyl Iodine)", "", "", ""}},
        {"Hg-203",
         {"", "", "", " (Organic Particulate)", " (Organic Particulate)", " (Organic Particulate)",
          " (Vapor)", ""}},
        {"Cs-137", {"", "", "", "", "", "", "", ""}},
        {"i-131", {"", "", "", "", "", "", "", ""}},
        {"Co-60", {"", "", "", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        for (int type = 1; type <= 8; ++type) {
            EXPECT_EQ(inhalation_form_label(c.nuclide, type), c.labels[type - 1])
                << c.nuclide << " type " << type;
        }
    }
    EXPECT_EQ(inhalation_form_label("Hg-203", 0), "");
}

}  // namespace
}  // namespace pellion
