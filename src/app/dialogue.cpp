/*
 * Runs one session at the console: it asks for a nuclide, a route and then one age range after
 * another, and sends the tables of each range to the screen and to a working report. The Dialogue
 * object carries the state from question to question: the nuclide's index record locates the
 * block, and the curves fitted to that block serve all ranges. A blank answer, a wish to leave or
 * a data fault ends the questions. Once start has succeeded, finish always follows and settles
 * what becomes of the report.
 */
#include "app/dialogue.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "app/age_line.h"
#include "app/colours.h"
#include "app/data_guard.h"
#include "app/layout.h"
#include "app/prompts.h"
#include "app/report.h"
#include "app/report_head.h"
#include "app/screen_frame.h"
#include "app/tables_view.h"
#include "calc/nuclide_tables.h"
#include "calc/population_curves.h"
#include "calc/risk_table.h"
#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/record_file.h"
#include "refdata/risk_file.h"
#include "refdata/tables.h"
#include "textio/codepage.h"
#include "textio/text_wrap.h"

namespace pellion {

namespace {

constexpr int BlankWidth = 70;
// Fixed screen rows, which are blanked again before a question is repeated. A prompt or message
// that is moved or made longer must still fit the rows cleared after it.
constexpr int NuclideRow = 9;
constexpr int AgeRow = 13;
constexpr int MessageRow = 15;

constexpr std::string_view AgePrompt =
    " Initial and Final Ages at Exposure (e.g., 5, 25) or Enter to exit -> ";
constexpr std::string_view ContinueKey = " Press any key to continue....";
constexpr std::string_view ExitKey = " Press any key to exit....";

// An empty text counts as blank too; a tab does not.
bool is_blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// The first comma-delimited field of a typed line; a field opened by a double
// quote runs to the next one and may hold commas.
std::string first_field(std::string_view line) {
    // Am-241, x gives Am-241, and a quoted "a,b" gives a,b. A blank line, or one that starts with
    // a comma, gives an empty field.
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    line.remove_prefix(start);
    if (line.front() == '"') {
        line.remove_prefix(1);
        // Blanks inside the quotes are kept, and without a closing quote the rest of the line is
        // taken.
        return std::string(line.substr(0, line.find('"')));
    }
    std::string_view field = line.substr(0, line.find(','));
    const std::size_t last = field.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string{} : std::string(field.substr(0, last + 1));
}

// A folder in the messages is cut to this many characters, so that a message
// naming it keeps to the rows the screen has for it.
constexpr std::size_t ShownFolderWidth = 60;

// The folder as screen text, absolute, shortened in the middle when long.
std::string absolute_text(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::absolute(path, ignored);
    // absolute gives an empty path when it fails; the path is then shown as it was passed.
    std::filesystem::path normal = full.empty() ? path : full.lexically_normal();
    // A trailing slash leaves an empty last part: /a/b/ is shown as /a/b. The root has no relative
    // path and stays as it is.
    if (normal.filename().empty() && normal.has_relative_path()) normal = normal.parent_path();
    return shortened_in_middle(screen_text_of(normal), ShownFolderWidth);
}

// A message from column 2 on, over as many lines as it needs, broken at blanks
// so that no word is cut at the edge of the screen.
void print_message(Console& console, std::string_view message) {
    // One column less than the screen, for the blank printed before each line.
    const std::size_t width = static_cast<std::size_t>(console.columns()) - 1;
    const std::vector<std::string_view> lines = wrap_at_blanks(message, width);
    // A message without words still takes up one line.
    if (lines.empty()) {
        console.print_text(" ");
        console.end_line();
    }
    for (const std::string_view line : lines) {
        console.print_text(" ");
        console.print_text(line);
        console.end_line();
    }
}

void blank_row(Console& console, int row) {
    console.locate(row, 1);
    console.print_text(std::string(BlankWidth, ' '));
    console.end_line();
}

// A whole screen row of blanks, for messages that may have wrapped.
void clear_row(Console& console, int row) {
    console.locate(row, 1);
    console.print_text(std::string(static_cast<std::size_t>(console.columns()), ' '));
}

// One session from the title to the last key. The console, clock and desktop are held by reference
// and must outlive it. start has to succeed before a question is asked, because it fills the
// optional members that the questions use without testing them.
class Dialogue {
  public:
    Dialogue(Console& console, Clock& clock, Desktop& desktop, const std::filesystem::path& base)
        : console_(console), clock_(clock), desktop_(desktop), base_(base) {}

    DialogueResult run();

  private:
    bool start();
    bool refuse_data(const DataProblem& problem);
    DataProblem index_problem() const;
    void open_report();
    bool ask_nuclide();
    bool ask_route();
    void ask_ranges();
    std::optional<AgeRange> ask_ages();
    void refuse_ages(std::string_view message);
    void run_range(AgeRange ages);
    DialogueResult finish();

    Console& console_;
    Clock& clock_;
    Desktop& desktop_;
    std::filesystem::path base_;

    DataFiles files_;
    std::optional<NuclideIndex> index_;
    std::optional<RecordFile> risk_file_;
    PopulationTables population_;
    // Made from population_, which must therefore be filled first.
    std::optional<PopulationCurves> population_curves_;
    NuclideFacts facts_;
    NuclideCurves curves_;  // fitted once, for every range
    ReportFile report_;
    std::optional<std::filesystem::path> output_folder_;

    std::string nuclide_;
    // Holds the chosen nuclide only after ask_nuclide has returned true.
    NuclideIndexRecord record_;
    IntakeRoute route_ = IntakeRoute::Inhalation;
    std::string date_line_;
    LocalDateTime start_time_;
    // Set once a route was chosen; while it is empty, finish closes the report without publishing
    // or explaining anything.
    std::string report_name_;
    // Why no report will come of this run; empty while one still can.
    std::string no_report_reason_;
    // Becomes 1 when the index or the block cannot be used; a user who simply leaves keeps 0.
    int exit_code_ = 0;
};

DialogueResult Dialogue::run() {
    // finish is skipped here, as refuse_data has already shown its message and waited for the exit
    // key.
    if (!start()) return {1, std::nullopt, std::nullopt};
    if (ask_nuclide() && ask_route()) ask_ranges();
    return finish();
}

// Loads the index and the population before it opens the report, so that unusable data end the run
// without a working file having been made.
bool Dialogue::start() {
    setup_console(console_);
    draw_title_panel(console_);
    console_.end_line();

    const DataFolderResult data = locate_data_files(base_);
    if (data.problem) return refuse_data(*data.problem);
    files_ = data.files;
    index_.emplace(files_.index);
    if (!index_->failure().empty()) return refuse_data(index_problem());
    Loaded<PopulationTables> population = load_population(files_, base_);
    if (const DataProblem* problem = population.problem()) return refuse_data(*problem);
    population_ = *population;
    population_curves_.emplace(population_);
    console_.end_line();  // the one line end that comes with the intake rates

    // This one reading serves the date line, the name for a kept earlier report and the first time
    // in the new report's name.
    start_time_ = clock_.now();
    date_line_ = report_date_line(start_time_);
    open_report();
    use_colour(console_, ColourRole::Prompt);
    return true;
}

// Says why the reference data cannot be used and waits for the key that ends the run.
bool Dialogue::refuse_data(const DataProblem& problem) {
    console_.locate(NuclideRow, 1);
    use_colour(console_, ColourRole::Message);
    console_.print_text(" The reference data cannot be used:");
    console_.end_line();
    print_message(console_, problem.message);
    print_message(console_, "(The program looks for them in the folder DATA of " +
                                absolute_text(base_) + ".)");
    console_.end_line();
    pause_for_key(console_, ExitKey);
    // The constant result lets start report a fault and return in one statement.
    return false;
}

// Meant for an index that has failed, as the message is built around its failure text.
DataProblem Dialogue::index_problem() const {
    return {shown_path(files_.index, base_).generic_string() + ": " + index_->failure() + "."};
}

// The first obstacle found becomes the reason that finish repeats at the end. None of them stops
// the session.
void Dialogue::open_report() {
    output_folder_ = locate_output_folder(base_);
    if (!output_folder_) {
        no_report_reason_ = "there is no Output folder in " + absolute_text(base_);
    } else if (const auto data = data_folder_holding(*output_folder_, base_)) {
        no_report_reason_ = "the report folder " + shown_path(*output_folder_, base_).string() +
                            " is, or lies in, the folder of reference data " +
                            shown_path(*data, base_).string() + ", which is never written to";
    } else if (!report_.create(*output_folder_, kept_report_name(start_time_))) {
        no_report_reason_ = report_.error();
    }
    const std::optional<std::filesystem::path>& kept = report_.kept();
    // With no obstacle and no earlier report set aside there is nothing to tell, and the screen
    // stays as it is.
    if (no_report_reason_.empty() && !kept) return;

    // The messages borrow the rows from NuclideRow down. Their number depends on the wrapping, so
    // the rows are cleared up to where the cursor ended, and it then goes back to where it was.
    const int cursor_row = console_.cursor_row();
    console_.locate(NuclideRow, 1);
    use_colour(console_, ColourRole::Message);
    if (kept) {
        // The working file taken is the one the earlier report was moved out of.
        print_message(console_, "A report that an earlier run left unfinished in " +
                                    report_.path().filename().string() + " is kept as " +
                                    kept->filename().string() + " in the OUTPUT folder.");
    }
    if (!no_report_reason_.empty()) {
        print_message(console_, "No report can be written: " + no_report_reason_ + ".");
        console_.print_text(" The tables are still shown on the screen.");
        console_.end_line();
    }
    console_.end_line();
    pause_for_key(console_, ContinueKey);
    const int last_row = console_.cursor_row();
    for (int row = NuclideRow; row <= last_row; ++row) clear_row(console_, row);
    console_.locate(cursor_row, 1);
}

// True once a nuclide of the index was accepted; false when the user left.
bool Dialogue::ask_nuclide() {
    for (;;) {
        console_.locate(NuclideRow, 1);
        console_.print_text(NuclidePrompt);
        const std::string candidate = first_field(console_.read_line());
        if (is_blank(candidate)) return false;
        console_.end_line();
        nuclide_ = normalise_nuclide(candidate);
        const int found = index_->find_nuclide(nuclide_);
        // The failure test after this covers both the search and the read. It has to come before
        // found is judged, or a failed search would be shown as an invalid nuclide.
        if (found > 0) record_ = index_->read_record(found);
        if (!index_->failure().empty()) {
            // A record that could not be read is no answer either way.
            console_.locate(11, 1);
            print_message(console_, index_problem().message);
            console_.end_line();
            pause_for_key(console_, ContinueKey);
            no_report_reason_ = "the nuclide index could not be read";
            exit_code_ = 1;
            return false;
        }
        if (found > 0) return true;
        console_.locate(11, 1);
        console_.print_text(" Entry is not a valid nuclide.");
        console_.end_line();
        pause_for_key(console_, ContinueKey);
        // Row 11 held the message and row 12 the key prompt; with the question's row blanked too,
        // the loop asks again on a clean screen.
        for (const int row : {NuclideRow, 11, 12}) blank_row(console_, row);
    }
}

// True when the route's block was loaded; false when it is damaged or the
// user left before choosing a route.
bool Dialogue::ask_route() {
    const std::string answer = ask_choice(console_, RoutePrompt, "h", "g", "h");
    // The empty answer of a user who left is not a vote for the default.
    if (console_.leave_requested()) return false;
    route_ = answer == "h" ? IntakeRoute::Inhalation : IntakeRoute::Ingestion;
    const std::filesystem::path& risk_path =
        route_ == IntakeRoute::Inhalation ? files_.inhalation : files_.ingestion;
    risk_file_.emplace(risk_path, RiskRecordLength);
    const BlockLocation location = block_location(record_, route_);

    const LocalDateTime route_time = clock_.now();
    // Named before the block is loaded, so that a damaged block still brings finish to the screen
    // that says why there is no report.
    report_name_ = report_file_name(nuclide_, route_letter(route_), start_time_, route_time);
    console_.end_line();

    Loaded<RiskBlock> block = load_risk_block(*risk_file_, shown_path(risk_path, base_), location);
    if (const DataProblem* problem = block.problem()) {
        console_.locate(AgeRow, 1);
        print_message(console_, problem->message);
        print_message(console_, "The tables of " + nuclide_ + " cannot be made for this route.");
        console_.end_line();
        pause_for_key(console_, ContinueKey);
        no_report_reason_ = "the reference data of " + nuclide_ + " are damaged";
        exit_code_ = 1;
        return false;
    }
    // The block ends with this method, so all that the ranges need from it is worked out here.
    facts_ = nuclide_facts(nuclide_, route_, *block);
    curves_.fit(route_, *block, *population_curves_);
    return true;
}

// Goes round until ask_ages returns nothing, the user declines another range or asks to leave.
void Dialogue::ask_ranges() {
    for (;;) {
        const auto ages = ask_ages();
        if (!ages) return;
        run_range(*ages);
        // The question goes on the row where the tables ended, which is not fixed.
        const int row = console_.cursor_row();
        use_colour(console_, ColourRole::Prompt);
        const bool again =
            ask_yes_no(console_, "Continue with a different age range", row, 2, true);
        // The wish to leave is tested as well, so that it ends the loop whatever answer came back.
        if (!again || console_.leave_requested()) return;
        draw_redrawn_screen(console_, nuclide_, route_letter(route_));
    }
}

// The next usable range, or nothing when the user left.
std::optional<AgeRange> Dialogue::ask_ages() {
    // The form of the line is checked first, then the ages against the population data of the
    // chosen route. Either refusal asks again on the same row.
    for (;;) {
        console_.locate(AgeRow, 1);
        console_.print_text(AgePrompt);
        const std::string line = console_.read_line();
        if (is_blank(line)) return std::nullopt;
        const std::variant<AgeRange, AgeLineProblem> parsed = parse_age_line(line);
        if (const AgeLineProblem* problem = std::get_if<AgeLineProblem>(&parsed)) {
            refuse_ages(" " + problem_text(*problem));
            continue;
        }
        const AgeRange range = std::get<AgeRange>(parsed);
        if (const auto problem =
                range_problem(population_, route_, range.initial_age, range.final_age)) {
            refuse_ages(" " + problem_text(*problem));
            continue;
        }
        return range;
    }
}

// Expects a message that fits on one row: the message and the key prompt take MessageRow and the
// row below, and those are blanked together with the question.
void Dialogue::refuse_ages(std::string_view message) {
    console_.locate(MessageRow, 1);
    console_.print_text(message);
    console_.end_line();
    pause_for_key(console_, ContinueKey);
    for (const int row : {AgeRow, MessageRow, MessageRow + 1}) blank_row(console_, row);
}

// Console and report get the same parts in the same order: the head, the intake factors, then the
// risk tables. The weights are worked out once for both kinds of table.
void Dialogue::run_range(AgeRange ages) {
    play(report_head_layout(date_line_), console_, report_);
    const RangeWeights weights = population_curves_->range_weights(route_, ages);
    tabulate_intake_factors(console_, report_, weights);
    tabulate_risk_tables(console_, report_, facts_, curves_, weights);
}

// With a report name, the report is published or the reason why not is shown; without one, it is
// closed and a bare exit screen drawn. The result gives the paths relative to the caller's view of
// the base folder.
DialogueResult Dialogue::finish() {
    index_.reset();
    risk_file_.reset();

    DialogueResult result{exit_code_, std::nullopt, std::nullopt};
    if (!report_name_.empty()) {
        std::optional<std::filesystem::path> published;
        // A reason set earlier, by open_report or by a data fault, rules out publishing.
        if (no_report_reason_.empty()) {
            published = report_.publish(report_name_);
            // A failed publish becomes the reason too, so that the text below has one source for
            // it.
            if (!published) no_report_reason_ = report_.error();
        } else if (exit_code_ != 0 && report_.is_open() && !report_.failed()) {
            // Nothing was written: leave no empty working file behind.
            report_.discard();
        }
        report_.close();
        std::string first_line;
        if (published) {
            first_line = " The output written to file " + published->filename().string() +
                         " in the OUTPUT folder.";
            result.report = shown_path(*published, base_);
        } else {
            first_line = " No report was written: " + no_report_reason_ + ".";
            // Asked only after publish and close have run, as they settle whether a complete
            // report stays behind under its working name.
            if (const auto& left = report_.left_at()) {
                // Not emptied or removed: the next run keeps it under a name of its own.
                first_line += " The complete report is in " + left->filename().string() +
                              " in the OUTPUT folder.";
                result.left_report = shown_path(*left, base_);
            }
        }
        draw_exit_screen(console_, first_line, published.has_value());
        // Opened once the report bears its final name and before the wait for the key, so that it
        // can be read while the exit screen still stands.
        if (published) desktop_.open(*published);
    } else {
        report_.close_unpublished();
        draw_exit_screen(console_, {}, false);
    }
    use_colour(console_, ColourRole::Message);
    pause_for_key(console_, ExitKey);
    return result;
}

}  // namespace

DialogueResult run_dialogue(Console& console, Clock& clock, Desktop& desktop,
                            const std::filesystem::path& base) {
    // The session's files belong to this object and are released when it goes out of scope here.
    Dialogue dialogue(console, clock, desktop, base);
    return dialogue.run();
}

}  // namespace pellion
