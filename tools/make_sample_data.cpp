// make_sample_data <folder> [--if-absent]   (--help: usage)
//
// Writes a synthetic but well-formed set of the five reference files into
// <folder>/DATA and an empty <folder>/Output, so that the program can be tried
// and tested without the real tables. The numbers only look plausible: they are
// made up from smooth curves and a fixed hash, and every file says so.
//
// The generator shares no code with the program on purpose: its files are an
// independent check of the program's readers. It is deterministic (no clock, no
// random device) and writes the ~280 MB of risk records with its own number
// formatting into large buffers.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace pellion {
namespace {

constexpr int IndexRecordCount = 733;
constexpr int SiteCount = 14;
constexpr int AgeCount = 111;  // ages at intake 0..110
constexpr int RecordsPerForm = 1 + SiteCount * (1 + AgeCount);
// Records in front of the first block of each risk file; the index points past them.
constexpr int RiskHeaderRecords = 3;
constexpr std::string_view Crlf = "\r\n";
// Every file carries this word near its start; existing files without it are not ours.
constexpr std::string_view Marker = "SYNTHETIC";

// ---------------------------------------------------------------------------
// Deterministic pseudo-randomness.

std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t hash_text(std::string_view text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return mix(h);
}

// A number in [0, 1) from a hash and a few small keys.
double unit(std::uint64_t seed, std::uint64_t a = 0, std::uint64_t b = 0) {
    const std::uint64_t h = mix(seed ^ mix(a * 0x100000001b3ULL + b + 1));
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

// ---------------------------------------------------------------------------
// Number text, without printf and the locale.

// Powers of ten from 1e-40 to 1e40; Pow10[k + 40] is 10^k.
struct PowersOfTen {
    std::array<double, 81> value{};
    PowersOfTen() {
        for (int k = -40; k <= 40; ++k) value[k + 40] = std::pow(10.0, k);
    }
    double operator()(int k) const { return value[static_cast<std::size_t>(k + 40)]; }
};
const PowersOfTen Pow10;

// Writes v in [1e-39, 1e39] as "d.dddE-xx" (9 characters) with exp_letter as the
// exponent letter. This runs 28 million times a set, so the decimal exponent
// comes from the binary one and a table rather than from log10.
void put_scientific(char* out, double v, char exp_letter) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int e2 = static_cast<int>((bits >> 52) & 0x7ff) - 1023;  // 2^e2 <= v < 2^(e2+1)
    int e10 = (e2 * 78913) >> 18;                                  // floor(e2 * log10(2))
    e10 += v >= Pow10(e10 + 1) ? 1 : 0;
    int digits = static_cast<int>(v * Pow10(-e10) * 1000.0 + 0.5);
    if (digits >= 10000) {
        digits = 1000;
        ++e10;
    } else if (digits < 1000) {  // v just below a power of ten, rounded in the table
        digits = 1000;
    }
    out[0] = static_cast<char>('0' + digits / 1000);
    out[1] = '.';
    out[2] = static_cast<char>('0' + digits / 100 % 10);
    out[3] = static_cast<char>('0' + digits / 10 % 10);
    out[4] = static_cast<char>('0' + digits % 10);
    out[5] = exp_letter;
    out[6] = e10 < 0 ? '-' : '+';
    const int e = e10 < 0 ? -e10 : e10;
    out[7] = static_cast<char>('0' + e / 10 % 10);
    out[8] = static_cast<char>('0' + e % 10);
}

// Right-aligns a whole number n >= 0 in width characters.
void put_whole(char* out, int width, long long n) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = (i == width - 1 || n > 0) ? static_cast<char>('0' + n % 10) : ' ';
        n /= 10;
    }
}

// Right-aligns v >= 0 with three decimals in width characters.
void put_fixed3(char* out, int width, double v) {
    const long long thousandths = std::llround(v * 1000.0);
    put_whole(out, width - 4, thousandths / 1000);
    out[width - 4] = '.';
    put_whole(out + width - 3, 3, thousandths % 1000);
    for (int i = width - 3; i < width; ++i)
        if (out[i] == ' ') out[i] = '0';
}

std::string padded(std::string_view text, std::size_t width) {
    std::string line(text.substr(0, width));
    line.resize(width, ' ');
    return line;
}

// A C stream on a path; Windows paths are wide, and only _wfopen takes them whole.
std::FILE* open_stream(const fs::path& path, const char* mode) {
#ifdef _WIN32
    const std::string narrow(mode);
    return _wfopen(path.c_str(), std::wstring(narrow.begin(), narrow.end()).c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// ---------------------------------------------------------------------------
// Output with large buffers.

class BufferedFile {
  public:
    explicit BufferedFile(const fs::path& path) : file_(open_stream(path, "wb")) {
        buffer_.resize(BufferSize);
    }
    ~BufferedFile() {
        if (file_) std::fclose(file_);
    }
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // Room for n more bytes; the caller fills them all.
    char* claim(std::size_t n) {
        if (used_ + n > buffer_.size()) flush();
        char* p = buffer_.data() + used_;
        used_ += n;
        return p;
    }
    void write(std::string_view text) { std::memcpy(claim(text.size()), text.data(), text.size()); }
    void line(std::string_view text) {
        write(text);
        write(Crlf);
    }

    // True when every byte reached the file.
    bool close() {
        flush();
        if (!file_) return false;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return ok_ && closed;
    }

  private:
    static constexpr std::size_t BufferSize = std::size_t{16} << 20;

    void flush() {
        if (file_ && used_ > 0 && std::fwrite(buffer_.data(), 1, used_, file_) != used_)
            ok_ = false;
        used_ = 0;
    }

    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

// ---------------------------------------------------------------------------
// The nuclides.

constexpr std::array<std::string_view, 100> Elements = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
    "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re",
    "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm"};

constexpr std::array<std::string_view, 26> RequiredNames = {
    "H-3",    "C-11",   "C-14",  "S-35",  "P-32",   "Co-60",  "Sr-90",  "Y-90",   "Tc-99M",
    "Tc-99",  "I-125",  "I-129", "I-131", "Cs-134", "Cs-137", "Hg-203", "Po-210", "Rn-222",
    "Ra-226", "Th-232", "U-235", "U-238", "Pu-238", "Pu-239", "Am-241", "Am-242M"};

struct Nuclide {
    std::string name;
    std::string element;
    int ingestion_forms = 1;
    int inhalation_forms = 3;
    int ingestion_first = 0;
    int inhalation_first = 0;
};

std::string_view element_of(std::string_view name) {
    return name.substr(0, name.find('-'));
}

int ingestion_form_count(std::string_view element) {
    if (element == "H" || element == "S" || element == "Po") return 2;
    if (element == "Hg") return 3;
    return 1;
}

// Absorption type letters, one per inhalation form; the element's count is their number.
std::string_view absorption_types(std::string_view element) {
    if (element == "H") return "FMSVGO";
    if (element == "C" || element == "S") return "FMSGV";
    if (element == "I") return "FMSVG";
    if (element == "Hg") return "FMSFMSV";
    return "FMS";
}

// Mass number of the beta-stable isotope nearest to atomic number z.
int stable_mass(int z) {
    int best = 1;
    double best_gap = 1e9;
    for (int a = 1; a <= 300; ++a) {
        const double zs = a / (1.98 + 0.0155 * std::cbrt(static_cast<double>(a) * a));
        if (std::fabs(zs - z) < best_gap) {
            best_gap = std::fabs(zs - z);
            best = a;
        }
    }
    return best;
}

bool name_less(const std::string& a, const std::string& b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return c < 0 || (c == 0 && a.size() < b.size());
}

// The required names, then, element by element in rounds, isotopes ever farther
// from the stable mass (with a metastable state now and then) until 733 names.
std::vector<Nuclide> make_nuclides() {
    std::set<std::string> names(RequiredNames.begin(), RequiredNames.end());
    std::array<int, Elements.size()> count{}, next_offset{};
    for (const auto& name : names) {
        const auto e = std::find(Elements.begin(), Elements.end(), element_of(name));
        ++count[e - Elements.begin()];
    }
    const auto cap = [](int z) { return std::min(12, 1 + z / 4); };
    while (names.size() < IndexRecordCount) {
        for (int i = 0; i < static_cast<int>(Elements.size()) && names.size() < IndexRecordCount;
             ++i) {
            const int z = i + 1;
            if (count[i] >= cap(z)) continue;
            // Offsets 0, +1, -1, +2, -2, ... around the stable mass, never below z + 1.
            for (;;) {
                const int k = next_offset[i]++;
                const int offset = (k % 2 == 1) ? (k + 1) / 2 : -(k / 2);
                if (k > 600) break;  // no candidates left for this element
                const int a = stable_mass(z) + offset;
                if (a <= z || a > 3 * z + 12) continue;
                const std::string name = std::string(Elements[i]) + "-" + std::to_string(a);
                if (!names.insert(name).second) continue;
                ++count[i];
                if (mix(hash_text(name)) % 9 == 0 && count[i] < cap(z) &&
                    names.size() < IndexRecordCount) {
                    names.insert(name + "M");
                    ++count[i];
                }
                break;
            }
        }
    }
    std::vector<std::string> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), name_less);

    std::vector<Nuclide> nuclides;
    int ingestion_next = RiskHeaderRecords + 1, inhalation_next = RiskHeaderRecords + 1;
    for (const auto& name : sorted) {
        Nuclide n;
        n.name = name;
        n.element = std::string(element_of(name));
        n.ingestion_forms = ingestion_form_count(n.element);
        n.inhalation_forms = static_cast<int>(absorption_types(n.element).size());
        n.ingestion_first = ingestion_next;
        n.inhalation_first = inhalation_next;
        ingestion_next += RecordsPerForm * n.ingestion_forms;
        inhalation_next += RecordsPerForm * n.inhalation_forms;
        nuclides.push_back(std::move(n));
    }
    return nuclides;
}

// ---------------------------------------------------------------------------
// The risk coefficients.

struct Site {
    std::string_view name;
    double offset;           // log10 of the site's share of the risk
    double male_offset;      // log10 of male relative to female
    double morbidity_ratio;  // incidence per death
};

constexpr std::array<Site, SiteCount> Sites = {{
    {"Esophagus", -0.8, 0.1, 1.05},
    {"Stomach", -0.3, 0.0, 1.1},
    {"Colon", 0.0, 0.05, 1.6},
    {"Liver", -0.2, 0.1, 1.05},
    {"Lung", 0.2, 0.15, 1.1},
    {"Bone Surface", -0.6, 0.0, 1.2},
    {"Skin", -1.2, 0.0, 20.0},
    {"Breast", -0.5, -2.5, 2.0},
    {"Ovary", -1.0, -4.0, 1.4},
    {"Bladder", -0.7, 0.2, 3.0},
    {"Kidney", -1.0, 0.1, 1.5},
    {"Thyroid", -0.6, -0.4, 10.0},
    {"Leukemia", -0.1, 0.1, 1.1},
    {"Residual", 0.1, -0.05, 1.4},
}};

constexpr double LowestCoefficient = 1e-13;
constexpr double HighestCoefficient = 1e-7;

// Risk per unit intake against age at intake: high for infants, with a bump in
// childhood, falling off towards old age as less lifetime is left.
struct AgeCurves {
    std::array<double, AgeCount> male{}, female{};
    AgeCurves() {
        for (int a = 0; a < AgeCount; ++a) {
            const double young = 0.3 + 2.2 * std::exp(-a / 18.0);
            const double bump = 1.0 + 0.4 * std::exp(-((a - 7.0) / 4.0) * ((a - 7.0) / 4.0));
            const double old = 1.0 / (1.0 + std::exp((a - 85.0) / 12.0));
            male[a] = young * bump * old;
            female[a] = male[a] * (1.0 + 0.1 * std::exp(-a / 30.0));
        }
    }
};

double clamp_coefficient(double v) {
    return std::clamp(v, LowestCoefficient, HighestCoefficient);
}

// Level of one form's site curve: log10 of the coefficient for a young adult.
double site_level(const Nuclide& n, bool inhalation, int form, int site) {
    const std::uint64_t seed = hash_text(n.name);
    double level =
        -10.8 + 2.2 * unit(seed) + 0.4 * unit(seed, form + 1, site + 1) + Sites[site].offset;
    const std::string_view name = Sites[site].name;
    if (inhalation) {
        const char type = absorption_types(n.element)[form];
        if (name == "Lung")
            level += type == 'S' ? 0.8 : type == 'M' ? 0.4 : 0.0;
        else if (type == 'S')
            level -= 0.5;
    } else if (name == "Colon" || name == "Stomach") {
        level += 0.4;
    }
    if (n.element == "I" && name == "Thyroid") level += 1.5;
    return level;
}

void write_risk_header(BufferedFile& out, std::string_view route) {
    out.line(padded(
        std::string("Pellion sample ") + std::string(route) + " risk coefficients per Bq", 59));
    out.line(padded("SYNTHETIC data made by the Pellion sample generator", 59));
    out.line(padded("Not real reference data; not for any assessment.", 59));
}

// An f1 value for the element, the same in both files.
double element_f1(std::string_view element) {
    static constexpr double Choices[] = {1.0, 0.5, 0.3, 0.1, 0.05, 0.01, 5e-3, 1e-3, 5e-4, 2e-5};
    return Choices[hash_text(element) % std::size(Choices)];
}

std::string f1_text(double f1) {
    char text[9];
    put_scientific(text, f1, 'E');
    // One decimal is enough for these made-up values: "1.0E-01".
    return std::string(text, 3) + std::string(text + 5, 4);
}

std::string form_label(const Nuclide& n, bool inhalation, int form) {
    const double f1 = element_f1(n.element);
    std::string label;
    if (inhalation) {
        const char type = absorption_types(n.element)[form];
        const double type_f1 = type == 'S'   ? std::min(f1, 0.01)
                               : type == 'M' ? std::min(f1, 0.1)
                                             : f1;
        // Character 14 is the type letter and the f1 value starts at character 18.
        label = std::string("Inhaled Type ") + type + "   " + f1_text(type_f1);
    } else {
        const double form_f1 = form == 0 ? f1 : std::max(f1 / (4.0 * form), 1e-5);
        // The f1 value starts at character 10.
        label = "Form " + std::to_string(form + 1) + " : " + f1_text(form_f1);
    }
    // Some labels start with blanks, which a reader must trim before counting.
    const int blanks = static_cast<int>(hash_text(n.name + label) % 7);
    if (blanks < 3) label.insert(0, static_cast<std::size_t>(blanks + 1), ' ');
    return label;
}

std::string site_record(int site, bool upper_case) {
    std::string name(Sites[site].name);
    if (upper_case)
        for (auto& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::string text = "Site ";
    text += site + 1 < 10 ? " " : "";
    text += std::to_string(site + 1) + ": " + name;
    return padded(text, 59);
}

void write_block(BufferedFile& out, const Nuclide& n, bool inhalation, const AgeCurves& ages) {
    const int forms = inhalation ? n.inhalation_forms : n.ingestion_forms;
    const std::uint64_t seed = hash_text(n.name);
    for (int f = 0; f < forms; ++f) {
        out.line(padded(form_label(n, inhalation, f), 50) + std::string(Marker));
        for (int s = 0; s < SiteCount; ++s) {
            out.line(site_record(s, !inhalation));
            const double female_level = site_level(n, inhalation, f, s);
            const double male_level =
                female_level + Sites[s].male_offset + 0.1 * (unit(seed, 97, s) - 0.5);
            const double female_base = std::pow(10.0, female_level);
            const double male_base = std::pow(10.0, male_level);
            const double ratio = Sites[s].morbidity_ratio;
            const char exp_letter = mix(seed + static_cast<std::uint64_t>(s)) % 11 == 0 ? 'D' : 'E';
            for (int a = 0; a < AgeCount; ++a) {
                const double mm = clamp_coefficient(male_base * ages.male[a]);
                const double mf = clamp_coefficient(female_base * ages.female[a]);
                const double bm = clamp_coefficient(mm * ratio);
                const double bf = clamp_coefficient(mf * ratio);
                char* r = out.claim(61);
                put_whole(r, 3, a);
                r[3] = ' ';
                put_scientific(r + 4, mm, exp_letter);
                put_scientific(r + 13, mf, exp_letter);
                put_scientific(r + 22, (1.05 * mm + mf) / 2.05, exp_letter);
                r[31] = ' ';
                put_scientific(r + 32, bm, exp_letter);
                put_scientific(r + 41, bf, exp_letter);
                put_scientific(r + 50, (1.05 * bm + bf) / 2.05, exp_letter);
                r[59] = '\r';
                r[60] = '\n';
            }
        }
    }
}

bool write_risk_file(const fs::path& path, const std::vector<Nuclide>& nuclides, bool inhalation) {
    const AgeCurves ages;
    BufferedFile out(path);
    write_risk_header(out, inhalation ? "inhalation" : "ingestion");
    for (const auto& n : nuclides) write_block(out, n, inhalation, ages);
    return out.close();
}

bool write_index(const fs::path& path, const std::vector<Nuclide>& nuclides) {
    BufferedFile out(path);
    for (const auto& n : nuclides) {
        char* r = out.claim(39);
        std::memset(r, ' ', 17);
        std::memcpy(r, n.name.data(), n.name.size());
        r[7] = ' ';
        std::memcpy(r + 8, Marker.data(), Marker.size());
        put_whole(r + 17, 8, n.ingestion_first);
        put_whole(r + 25, 2, n.ingestion_forms);
        put_whole(r + 27, 8, n.inhalation_first);
        put_whole(r + 35, 2, n.inhalation_forms);
        r[37] = '\r';
        r[38] = '\n';
    }
    return out.close();
}

// ---------------------------------------------------------------------------
// The population tables.

double logistic(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

// Survivors of 100000 births by a Gompertz-Makeham hazard plus infant deaths.
double survivors(double age, double infant, double makeham, double b, double c) {
    const double hazard =
        infant * (1.0 - std::exp(-4.0 * age)) + makeham * age + b / c * (std::exp(c * age) - 1.0);
    return 100000.0 * std::exp(-hazard);
}

bool write_life_table(const fs::path& path) {
    BufferedFile out(path);
    out.line("Pellion sample life table: SYNTHETIC data made by the Pellion sample generator.");
    out.line("Not real reference data; not for any assessment. Survivors of 100000 births.");
    out.line("   Age    Persons       Male     Female");
    for (int a = 0; a < AgeCount; ++a) {
        const double male = survivors(a, 0.010, 6e-4, 6.5e-5, 0.087);
        const double female = survivors(a, 0.008, 3e-4, 2.6e-5, 0.093);
        char* r = out.claim(41);
        put_whole(r, 6, a);
        put_fixed3(r + 6, 11, (1.05 * male + female) / 2.05);
        put_fixed3(r + 17, 11, male);
        put_fixed3(r + 28, 11, female);
        r[39] = '\r';
        r[40] = '\n';
    }
    return out.close();
}

bool write_intake_rates(const fs::path& path) {
    BufferedFile out(path);
    out.line("Pellion sample intake rates: SYNTHETIC data made by the Pellion sample generator.");
    out.line("Not real reference data; not for any assessment. Rates per day.");
    out.line("        Inhalation (m3/d)    Drinking water (L/d)   Diet (kcal/d)");
    out.line("    Age      Male    Female      Male    Female      Male    Female");
    for (int a = 0; a < AgeCount; ++a) {
        const double grow_m = 1.0 - std::exp(-a / 8.0), grow_f = 1.0 - std::exp(-a / 7.0);
        const double age_m = 1.0 - 0.25 * logistic((a - 62.0) / 8.0);
        const double age_f = 1.0 - 0.2 * logistic((a - 65.0) / 8.0);
        const double teen_m = std::exp(-((a - 17.0) / 5.0) * ((a - 17.0) / 5.0));
        const double teen_f = std::exp(-((a - 14.0) / 4.0) * ((a - 14.0) / 4.0));
        const double values[6] = {
            2.9 + 17.0 * grow_m * age_m,
            2.7 + 12.5 * grow_f * age_f,
            0.2 + 1.25 * (1.0 - std::exp(-a / 10.0)) + 0.2 * logistic((a - 45.0) / 10.0),
            0.2 + 1.05 * (1.0 - std::exp(-a / 9.0)) + 0.2 * logistic((a - 45.0) / 10.0),
            700.0 + 2000.0 * grow_m * (1.0 - 0.3 * logistic((a - 65.0) / 10.0)) + 400.0 * teen_m,
            650.0 + 1350.0 * grow_f * (1.0 - 0.25 * logistic((a - 65.0) / 10.0)) + 150.0 * teen_f,
        };
        char* r = out.claim(69);
        put_whole(r, 7, a);
        for (int i = 0; i < 6; ++i) put_fixed3(r + 7 + 10 * i, 10, values[i]);
        r[67] = '\r';
        r[68] = '\n';
    }
    return out.close();
}

// ---------------------------------------------------------------------------
// Folders.

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](unsigned char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
        };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The entry of dir spelled name exactly or in another case, as the program
// finds it, with its spelling on disk (a file system that ignores case finds
// "rskind.ndx" for "RskInd.NDX").
std::optional<fs::path> find_entry(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    std::optional<fs::path> other_case;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry == name) return it->path();
        if (!other_case && same_ignoring_case(entry, name)) other_case = it->path();
    }
    if (other_case) return other_case;
    if (fs::exists(dir / name, ec)) return dir / name;
    return std::nullopt;
}

constexpr std::array<std::string_view, 5> FileNames = {"RskInd.NDX", "KARVOINH.RSK", "KARVOING.RSK",
                                                       "Surv90e.dat", "usage.dat"};

// An existing file may be replaced when it is empty (the program creates missing
// data files empty) or carries the marker, so real reference data is never lost.
bool replaceable(const fs::path& file) {
    std::FILE* f = open_stream(file, "rb");
    if (!f) return false;
    char head[160];
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == 0 || std::string_view(head, n).find(Marker) != std::string_view::npos;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "make_sample_data: %s\n", message.c_str());
    return 1;
}

int run(const fs::path& folder, bool if_absent) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return fail("cannot create folder " + folder.string());

    const std::optional<fs::path> existing_data = find_entry(folder, "DATA");
    if (existing_data && !fs::is_directory(*existing_data, ec))
        return fail(existing_data->string() + " exists and is not a folder");
    const bool write_data = !(existing_data && if_absent);

    std::array<fs::path, FileNames.size()> targets;
    for (std::size_t i = 0; write_data && i < FileNames.size(); ++i) {
        const auto found = existing_data ? find_entry(*existing_data, FileNames[i]) : std::nullopt;
        targets[i] = found ? *found : folder / "DATA" / FileNames[i];
        if (found && !replaceable(*found))
            return fail("refusing to replace " + found->string() +
                        ": it was not made by this generator");
    }

    if (!find_entry(folder, "Output")) {
        fs::create_directory(folder / "Output", ec);
        if (ec) return fail("cannot create " + (folder / "Output").string() + ": " + ec.message());
    }
    if (!write_data) return 0;

    // The set is built aside and moved in at the end, so that an interrupted run
    // never leaves a DATA folder that --if-absent would then keep.
    const fs::path partial = folder / ".sample-data-partial";
    fs::remove_all(partial, ec);
    fs::create_directory(partial, ec);
    if (ec) return fail("cannot create " + partial.string() + ": " + ec.message());

    const std::vector<Nuclide> nuclides = make_nuclides();
    const bool written = write_index(partial / FileNames[0], nuclides) &&
                         write_risk_file(partial / FileNames[1], nuclides, true) &&
                         write_risk_file(partial / FileNames[2], nuclides, false) &&
                         write_life_table(partial / FileNames[3]) &&
                         write_intake_rates(partial / FileNames[4]);
    if (!written) {
        fs::remove_all(partial, ec);
        return fail("cannot write the sample data into " + folder.string());
    }

    if (!existing_data) {
        fs::rename(partial, folder / "DATA", ec);
        if (ec) return fail("cannot create " + (folder / "DATA").string() + ": " + ec.message());
        return 0;
    }
    for (std::size_t i = 0; i < FileNames.size(); ++i) {
        fs::rename(partial / FileNames[i], targets[i], ec);
        if (ec) return fail("cannot replace " + targets[i].string() + ": " + ec.message());
    }
    fs::remove_all(partial, ec);
    return 0;
}

}  // namespace
}  // namespace pellion

constexpr const char* Usage =
    "usage: make_sample_data <folder> [--if-absent]\n"
    "Writes synthetic reference data into <folder>/DATA and an empty <folder>/Output.\n"
    "With --if-absent a folder that already has DATA is left alone.\n";

int main(int argc, char** argv) {
    std::optional<std::string> folder;
    bool if_absent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--if-absent") {
            if_absent = true;
        } else if (!folder && !arg.empty() && arg.front() != '-') {
            folder = std::string(arg);
        } else {
            folder.reset();
            break;
        }
    }
    if (!folder) {
        std::fputs(Usage, stderr);
        return 1;
    }
    return pellion::run(*folder, if_absent);
}
