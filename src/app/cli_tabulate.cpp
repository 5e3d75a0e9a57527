#include "app/cli_tabulate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "app/age_line.h"
#include "app/cli_text.h"
#include "app/prompts.h"
#include "app/report.h"
#include "app/report_head.h"
#include "app/tables_view.h"
#include "calc/intake.h"
#include "calc/risk_table.h"
#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/record_file.h"
#include "refdata/risk_file.h"
#include "textio/codepage.h"
#include "textio/console.h"
#include "textio/numbers.h"

namespace pellion {

namespace fs = std::filesystem;

namespace {

// A console that nobody sees: every key wait is answered at once.
class HeadlessBackend final : public ConsoleBackend {
  public:
    void show(const Console&) override {}
    KeyEvent next_event() override { return KeyEvent::character(' '); }
    void beep() override {}
    void set_title(std::string_view) override {}
    void set_screen_size(int, int) override {}
    void set_mouse_reporting(bool) override {}
};

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// ASCII case and hyphens ignored: "am241" and "Am-241" fold alike.
std::string folded(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == '-') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

struct Medium {
    std::string_view name;
    const AgeTable& male;
    const AgeTable& female;
};

std::vector<Medium> media_of(const PopulationTables& population, IntakeRoute route) {
    const IntakeRateTable& rates = population.rates;
    if (route == IntakeRoute::Inhalation) {
        return {{"air", rates.inhalation_male, rates.inhalation_female}};
    }
    return {{"water", rates.water_male, rates.water_female},
            {"diet", rates.diet_male, rates.diet_female}};
}

// What the tables print about a form, without the report's layout.
struct FormFacts {
    std::string label;            // "Organic"; empty for most forms
    std::string f1;               // "1.0E-03"
    std::string absorption_type;  // "F"; empty for ingestion
};

FormFacts form_facts(IntakeRoute route, std::string_view nuclide, const RiskBlock& block,
                     int form) {
    const std::string& stored = block.form_labels[form];
    FormFacts facts;
    std::string_view label;
    std::string shown_label;
    if (route == IntakeRoute::Ingestion) {
        shown_label = ingestion_form_label(nuclide, form);
        if (stored.size() > 9) facts.f1 = trimmed(std::string_view(stored).substr(9));
    } else {
        shown_label = inhalation_form_label(nuclide, form);
        if (stored.size() > 17) facts.f1 = trimmed(std::string_view(stored).substr(17));
        if (stored.size() >= 14)
            facts.absorption_type = trimmed(std::string_view(stored).substr(13, 1));
    }
    label = trimmed(shown_label);
    if (label.size() >= 2 && label.front() == '(' && label.back() == ')') {
        label = label.substr(1, label.size() - 2);
    }
    facts.label = label;
    return facts;
}

constexpr std::array<std::string_view, 3> SexNames = {"male", "female", "both"};
constexpr std::array<std::string_view, 2> QuantityNames = {"mortality", "morbidity"};

// The value of a row for quantity q (0 mortality, 1 morbidity) and sex k.
double row_value(const RiskRow& row, int q, int k) {
    return row.columns()[static_cast<std::size_t>(2 * k + q)];
}

void append_int(std::string& out, int value) {
    out += std::to_string(value);
}

// Everything a nuclide's output is made from.
struct Work {
    IntakeRoute route;
    const PopulationTables& population;
    const std::vector<std::pair<int, int>>& ranges;
    std::string date_line;
};

void append_csv_header(std::string& out) {
    out +=
        "nuclide,route,medium,form_index,form_label,f1_value,absorption_type,initial_age,"
        "final_age,site,quantity,sex,value\n";
}

void append_csv_nuclide(std::string& out, const Work& work, std::string_view nuclide,
                        const RiskBlock& block) {
    std::array<std::string, SiteCount + 2> sites;
    for (int s = 1; s <= SiteCount; ++s) {
        append_csv_field(sites[static_cast<std::size_t>(s)], mixed_case(block.site_names[s]));
    }
    sites[SiteCount + 1] = "Total";
    const int forms = std::clamp(block.form_count, 0, MaxForms);
    const std::vector<Medium> media = media_of(work.population, work.route);

    std::string head;
    append_csv_field(head, nuclide);
    head += work.route == IntakeRoute::Inhalation ? ",inhalation," : ",ingestion,";
    std::string prefix;
    for (const auto& [initial_age, final_age] : work.ranges) {
        std::string ages;
        append_int(ages, initial_age);
        ages += ',';
        append_int(ages, final_age);
        for (const Medium& medium : media) {
            const IntakeFactors f =
                intake_factors(work.population, medium.male, medium.female, initial_age, final_age);
            const std::array<double, 3> values = {f.male, f.female, f.both};
            for (std::size_t k = 0; k < 3; ++k) {
                out += head;
                out += medium.name;
                out += ",,,,,";
                out += ages;
                out += ",,intake,";
                out += SexNames[k];
                out += ',';
                append_shortest(out, values[k]);
                out += '\n';
            }
        }
        for (const Medium& medium : media) {
            for (int j = 1; j <= forms; ++j) {
                const RiskTable table = risk_table(block, j, work.population, medium.male,
                                                   medium.female, initial_age, final_age);
                const FormFacts facts = form_facts(work.route, nuclide, block, j);
                prefix = head;
                prefix += medium.name;
                prefix += ',';
                append_int(prefix, j);
                prefix += ',';
                append_csv_field(prefix, facts.label);
                prefix += ',';
                append_csv_field(prefix, facts.f1);
                prefix += ',';
                append_csv_field(prefix, facts.absorption_type);
                prefix += ',';
                prefix += ages;
                prefix += ',';
                for (int s = 1; s <= SiteCount + 1; ++s) {
                    const RiskRow& row =
                        s <= SiteCount ? table.sites[static_cast<std::size_t>(s)] : table.total;
                    for (int q = 0; q < 2; ++q) {
                        for (int k = 0; k < 3; ++k) {
                            out += prefix;
                            out += sites[static_cast<std::size_t>(s)];
                            out += ',';
                            out += QuantityNames[static_cast<std::size_t>(q)];
                            out += ',';
                            out += SexNames[static_cast<std::size_t>(k)];
                            out += ',';
                            append_shortest(out, row_value(row, q, k));
                            out += '\n';
                        }
                    }
                }
            }
        }
    }
}

void append_json_sexes(std::string& out, double male, double female, double both) {
    out += "{\"male\":";
    append_json_number(out, male);
    out += ",\"female\":";
    append_json_number(out, female);
    out += ",\"both\":";
    append_json_number(out, both);
    out += '}';
}

void append_json_nuclide(std::string& out, const Work& work, std::string_view nuclide,
                         const RiskBlock& block) {
    const int forms = std::clamp(block.form_count, 0, MaxForms);
    const std::vector<Medium> media = media_of(work.population, work.route);
    out += "{\"nuclide\":";
    append_json_string(out, nuclide);
    out += work.route == IntakeRoute::Inhalation ? ",\"route\":\"inhalation\""
                                                 : ",\"route\":\"ingestion\"";
    out += ",\"ranges\":[";
    bool first_range = true;
    for (const auto& [initial_age, final_age] : work.ranges) {
        if (!first_range) out += ',';
        first_range = false;
        out += "{\"initial_age\":";
        append_int(out, initial_age);
        out += ",\"final_age\":";
        append_int(out, final_age);
        out += ",\"media\":[";
        for (std::size_t m = 0; m < media.size(); ++m) {
            const Medium& medium = media[m];
            if (m > 0) out += ',';
            out += "{\"medium\":\"";
            out += medium.name;
            out += "\",\"intake\":";
            const IntakeFactors f =
                intake_factors(work.population, medium.male, medium.female, initial_age, final_age);
            append_json_sexes(out, f.male, f.female, f.both);
            out += ",\"forms\":[";
            for (int j = 1; j <= forms; ++j) {
                const RiskTable table = risk_table(block, j, work.population, medium.male,
                                                   medium.female, initial_age, final_age);
                const FormFacts facts = form_facts(work.route, nuclide, block, j);
                if (j > 1) out += ',';
                out += "{\"form_index\":";
                append_int(out, j);
                out += ",\"form_label\":";
                append_json_string(out, facts.label);
                out += ",\"f1_value\":";
                append_json_string(out, facts.f1);
                out += ",\"absorption_type\":";
                if (work.route == IntakeRoute::Inhalation) {
                    append_json_string(out, facts.absorption_type);
                } else {
                    out += "null";
                }
                out += ",\"sites\":[";
                for (int s = 1; s <= SiteCount + 1; ++s) {
                    const bool total = s > SiteCount;
                    const RiskRow& row =
                        total ? table.total : table.sites[static_cast<std::size_t>(s)];
                    if (s > 1) out += ',';
                    out += "{\"site\":";
                    append_json_string(
                        out, total ? std::string("Total") : mixed_case(block.site_names[s]));
                    for (int q = 0; q < 2; ++q) {
                        out += q == 0 ? ",\"mortality\":" : ",\"morbidity\":";
                        append_json_sexes(out, row_value(row, q, 0), row_value(row, q, 1),
                                          row_value(row, q, 2));
                    }
                    out += '}';
                }
                out += "]}";
            }
            out += "]}";
        }
        out += "]}";
    }
    out += "]}";
}

void append_report_nuclide(std::string& out, const Work& work, std::string_view nuclide,
                           const RiskBlock& block) {
    HeadlessBackend backend;
    Console console(backend);
    ReportFile report;
    report.open_in_memory();
    for (const auto& [initial_age, final_age] : work.ranges) {
        write_report_head(report, work.date_line);
        tabulate_intake_factors(console, report, work.route, work.population, initial_age,
                                final_age);
        if (work.route == IntakeRoute::Ingestion) {
            tabulate_ingestion_risks(console, report, nuclide, block, work.population, initial_age,
                                     final_age);
        } else {
            tabulate_inhalation_risks(console, report, nuclide, block, work.population, initial_age,
                                      final_age);
        }
    }
    report.close();
    out += report.take_memory();
}

struct Chosen {
    std::string name;  // 8-bit, as in the index
    NuclideIndexRecord record;
};

// Index names that match typed when case and hyphens are ignored.
std::vector<std::string> suggestions(NuclideIndex& index, std::string_view typed) {
    std::vector<std::string> found;
    const std::string key = folded(typed);
    for (int n = 1; n <= IndexRecordCount; ++n) {
        const std::string name = index.read_record(n).nuclide_name();
        if (!name.empty() && folded(name) == key) found.push_back(name);
    }
    return found;
}

}  // namespace

int run_tabulate(const TabulateRequest& request, Clock& clock, CommandStreams& streams) {
    std::ostream& err = streams.err;
    auto refuse = [&](std::string_view message) {
        err << "pellion tabulate: " << message << "\n";
        return ExitUsage;
    };
    if (request.all && !request.nuclides.empty()) {
        return refuse("give either nuclide names or --all, not both");
    }
    if (!request.all && request.nuclides.empty()) {
        return refuse("name at least one nuclide (e.g. Am-241), or give --all");
    }
    if (request.age_lines.empty()) return refuse("give at least one range, e.g. --ages 5,25");
    std::vector<std::pair<int, int>> ranges;
    for (const std::string& line : request.age_lines) {
        const auto parsed = parse_age_line(eight_bit_of(line));
        if (const AgeLineProblem* problem = std::get_if<AgeLineProblem>(&parsed)) {
            return refuse("--ages \"" + line + "\": " + problem_text(*problem));
        }
        const AgeRange range = std::get<AgeRange>(parsed);
        ranges.push_back({range.initial_age, range.final_age});
    }
    if (request.output) {
        if (auto problem = OutputTarget::check_file(*request.output, request.force)) {
            return refuse(*problem);
        }
    }

    const DataFolderResult data = locate_data_files(request.data);
    if (data.problem) {
        err << "pellion tabulate: the reference data cannot be used: "
            << utf8_of(data.problem->message) << " (looked in " << request.data.string() << ")\n";
        return ExitDataProblem;
    }
    const Loaded<PopulationTables> loaded = load_population(data.files, request.data);
    if (const DataProblem* problem = loaded.problem()) {
        err << "pellion tabulate: the reference data cannot be used: " << utf8_of(problem->message)
            << " (looked in " << request.data.string() << ")\n";
        return ExitDataProblem;
    }
    const PopulationTables& population = *loaded;
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        if (auto problem =
                range_problem(population, request.route, ranges[r].first, ranges[r].second)) {
            return refuse("--ages \"" + request.age_lines[r] + "\": " + problem_text(*problem));
        }
    }

    NuclideIndex index(data.files.index);
    std::vector<Chosen> chosen;
    if (request.all) {
        for (int n = 1; n <= IndexRecordCount; ++n) {
            const NuclideIndexRecord& record = index.read_record(n);
            chosen.push_back({record.nuclide_name(), record});
        }
    } else {
        bool unknown = false;
        for (const std::string& typed : request.nuclides) {
            const std::string name = normalise_nuclide(eight_bit_of(typed));
            const int found = name.empty() ? 0 : index.find_nuclide(name);
            if (found > 0) {
                chosen.push_back({name, index.read_record(found)});
                continue;
            }
            unknown = true;
            std::string message = "\"" + typed + "\" is not a nuclide of the index";
            const std::vector<std::string> near = suggestions(index, name);
            for (std::size_t i = 0; i < near.size(); ++i) {
                message += i == 0 ? "; did you mean " : " or ";
                message += utf8_of(near[i]);
            }
            refuse(message + (near.empty() ? "" : "?"));
        }
        if (unknown) return ExitUsage;
    }

    OutputTarget target(streams.out);
    if (request.output) {
        std::string error;
        if (!target.open_file(*request.output, request.force, error)) return refuse(error);
    }

    const fs::path& risk_path =
        request.route == IntakeRoute::Inhalation ? data.files.inhalation : data.files.ingestion;
    RecordFile risk_file(risk_path, RiskRecordLength);
    const Work work{request.route, population, ranges, report_date_line(clock.now())};
    std::string buffer;
    buffer.reserve(std::size_t{1} << 20);
    if (request.format == TableFormat::Csv) append_csv_header(buffer);
    if (request.format == TableFormat::Json) buffer += "{\"nuclides\":[\n";

    bool damaged = false;
    bool first_written = true;
    const bool progress = streams.progress && request.all;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Chosen& nuclide = chosen[i];
        if (progress) {
            err << "\rpellion: " << i + 1 << " of " << chosen.size() << " nuclides, "
                << utf8_of(nuclide.name) << "        " << std::flush;
        }
        const BlockLocation location = block_location(nuclide.record, request.route);
        Loaded<RiskBlock> block =
            load_risk_block(risk_file, shown_path(risk_path, request.data), location);
        if (const DataProblem* problem = block.problem()) {
            if (progress) err << "\n";
            err << "pellion tabulate: " << utf8_of(nuclide.name)
                << " left out: " << utf8_of(problem->message) << "\n";
            damaged = true;
            continue;
        }
        switch (request.format) {
            case TableFormat::Report:
                append_report_nuclide(buffer, work, nuclide.name, *block);
                break;
            case TableFormat::Csv:
                append_csv_nuclide(buffer, work, nuclide.name, *block);
                break;
            case TableFormat::Json:
                if (!first_written) buffer += ",\n";
                append_json_nuclide(buffer, work, nuclide.name, *block);
                break;
        }
        first_written = false;
        if (buffer.size() >= (std::size_t{1} << 20)) {
            target.write(buffer);
            buffer.clear();
        }
    }
    if (progress) err << "\r" << std::string(60, ' ') << "\r" << std::flush;
    if (request.format == TableFormat::Json) buffer += "\n]}\n";
    target.write(buffer);
    if (!target.finish()) {
        err << "pellion tabulate: " << target.error() << "\n";
        return ExitDataProblem;
    }
    return damaged ? ExitDataProblem : ExitSuccess;
}

}  // namespace pellion
