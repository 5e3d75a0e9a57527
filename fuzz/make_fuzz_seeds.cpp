// make_fuzz_seeds <sample folder> <corpus folder>
//
// Cuts small seed inputs for the fuzz targets out of a generated sample set
// (make_sample_data) and adds a few hand-made ones, one folder per target.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the whole file and then keeps at most limit bytes; the default npos keeps everything, and
// a shorter file gives what it has. A file that cannot be opened ends the program with status 1.
std::string read_file(const fs::path& path, std::size_t limit = std::string::npos) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators work on the stream buffer and leave the stream's state alone, so it is still
    // good after a normal read. A failed open sets failbit without eofbit, which is the case
    // caught here.
    if (!in.eof() && !in.good()) {
        std::fprintf(stderr, "make_fuzz_seeds: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return bytes.substr(0, limit);
}

// One target's seed folder. Files are named seed_1, seed_2 and so on in the order of the add
// calls, so a second run overwrites the same names, and inserting a seed renumbers those after it.
class Corpus {
  public:
    Corpus(fs::path root, std::string_view target) : folder_(std::move(root) / target) {
        fs::create_directories(folder_);
    }
    void add(std::string_view bytes) {
        const fs::path path = folder_ / ("seed_" + std::to_string(++count_));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", path.c_str());
            std::exit(1);
        }
    }

  private:
    fs::path folder_;
    int count_ = 0;
};

// The value's bytes as they lie in memory, which is how InputReader::value copies them back. T
// must be trivially copyable, and its size decides how many input bytes are filled, so callers
// spell out the integer type.
template <class T>
std::string bytes_of(T value) {
    std::string out(sizeof value, '\0');
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

}  // namespace

constexpr const char* Usage = "usage: make_fuzz_seeds <sample folder> <corpus folder>\n";

int main(int argc, char** argv) {
    // Looked for before the argument count is checked, so a help option works in any position and
    // with any number of arguments.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Usage, stdout);
            std::fputs(
                "Cuts seed inputs for the fuzz targets out of a sample set made by "
                "make_sample_data.\n",
                stdout);
            return 0;
        }
    }
    if (argc != 3) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const fs::path data = fs::path(argv[1]) / "DATA";
    const fs::path root = argv[2];
    // Lengths include CR LF: 37 + 2 and 59 + 2. A form is one label record and 14 sites of one
    // name and 111 age rows: 1 + 14 * 112 = 1569.
    constexpr std::size_t IndexRecord = 39, RiskRecord = 61, RecordsPerForm = 1569;

    const std::string index = read_file(data / "RskInd.NDX");
    const std::string life = read_file(data / "Surv90e.dat");
    const std::string usage = read_file(data / "usage.dat");
    // The header records and the first block (one form) of the ingestion file.
    const std::string ingestion =
        read_file(data / "KARVOING.RSK", (3 + RecordsPerForm) * RiskRecord);

    Corpus numbers(root, "fuzz_text_to_number");
    for (const char* text :
         {"  12.5", "1.5E-3abc", "3.2D+02", "-.5", "1,234", "1.2.3", "+-1", "5e", "", "0007",
          "1e9999", "-1d-9999", "123456789012345678901234.5e-3", "5, 25", ",25", "abc, def"}) {
        numbers.add(text);
    }
    // substr throws if the offset lies past the end, so the index must hold at least 27 bytes.
    for (std::size_t at : {std::size_t{17}, std::size_t{25}, std::size_t{27}}) {
        numbers.add(index.substr(at, 8));
    }
    numbers.add(ingestion.substr(4 * RiskRecord + 3, 10));
    // Starts after the first line; without a newline, npos + 1 wraps to 0 and the text is taken
    // from the start.
    numbers.add(life.substr(life.find('\n') + 1, 60));

    Corpus pictures(root, "fuzz_number_text");
    const double doubles[] = {0.0,
                              -0.0,
                              1.234567e-9,
                              5,
                              -2.5e-11,
                              12.5,
                              0.5,
                              9.996,
                              1.125,
                              999.5,
                              98765,
                              1e-100,
                              1e15,
                              1.0 / 3,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(),
                              9.995e99};
    // Eight bytes fill only the first of the target's six values; the others read as zero and the
    // site name is empty.
    for (double v : doubles) pictures.add(bytes_of(v));
    std::string row;
    for (double v : {1.234567e-9, 5.0, 0.0, -2.5e-11, 12.5, 0.5}) row += bytes_of(v);
    pictures.add(row + "Colon");
    // Longer than the ten-character site column, so the target expects it cut to "Red marrow".
    pictures.add(row + "Red marrow and more");

    Corpus index_seeds(root, "fuzz_index");
    // A mode byte below 128 is the key length, here 6. It is a separate string because \x06
    // followed directly by the hex digit A would be read as one longer escape.
    index_seeds.add(std::string(1, '\x06') + "Am-241" + index);
    // Mode 128 picks the key by record number: 1 + 366 % 733 = 367, the middle record.
    index_seeds.add(std::string(1, '\x80') + bytes_of(std::uint16_t{366}) + index);
    index_seeds.add(std::string(1, '\x06') + "Ac-225" + index.substr(0, 100 * IndexRecord));
    // No index bytes follow the key, so the search runs on an empty file.
    index_seeds.add(std::string(1, '\x03') + "Zz9");

    Corpus risk(root, "fuzz_risk_block");
    risk.add(bytes_of(std::int32_t{4}) + std::string(1, '\x01') + ingestion);
    // The three header records are dropped, so the same block now starts at record 1 instead of 4.
    risk.add(bytes_of(std::int32_t{1}) + std::string(1, '\x01') + ingestion.substr(3 * RiskRecord));
    // Two forms need 3138 records but only 40 are there, so the block runs past the end of the
    // file.
    risk.add(bytes_of(std::int32_t{4}) + std::string(1, '\x02') +
             ingestion.substr(0, 40 * RiskRecord));
    risk.add(bytes_of(std::int32_t{0}) + std::string(1, '\x63') +
             ingestion.substr(0, 5 * RiskRecord));

    Corpus tables(root, "fuzz_text_tables");
    // The target writes its input as both files, so each loader also meets the other's format.
    tables.add(life);
    tables.add(usage);
    tables.add(life.substr(0, life.size() / 2));

    // Route, file (high bit: cut there and append), offset, the bytes put in.
    Corpus whole(root, "fuzz_read_and_tabulate");
    // The explicit length 2 matters for the seeds below, whose zero bytes would otherwise end the
    // literal. Offset 186 is column 3 of the fourth record, where the ten characters replace
    // exactly one number field with a value too large for a double.
    whole.add(std::string("\x01\x01", 2) + bytes_of(std::uint32_t{3 * 61 + 3}) + "  1.0E+400");
    whole.add(std::string("\x00\x02", 2) + bytes_of(std::uint32_t{61 + 2}) + std::string(4, '\0'));
    whole.add(std::string("\x00\x03", 2) + bytes_of(std::uint32_t{400}) + "abc");
    whole.add(std::string("\x01\x04", 2) + bytes_of(std::uint32_t{900}) + "-1.5");
    whole.add(std::string("\x01\x00", 2) + bytes_of(std::uint32_t{17}) + "       2");
    // 0x82 is 130 and 130 % 5 is 0, so the index file is cut, at 5000 bytes: 128 records of 39 and
    // 8 bytes of the next. Nothing is appended.
    whole.add(std::string("\x00\x82", 2) + bytes_of(std::uint32_t{5000}));

    Corpus console(root, "fuzz_console");
    // Two zero bytes keep the default screen. The fifth byte, 1, makes the first call wait_key,
    // which takes "a"; the rest goes to read_line.
    console.add(std::string("\0\0\x09\x34", 4) + "\x01" + "a" + "x\x08" + "Am-241\r");
    console.add(std::string("\0\0\x0d\x01\x00", 5) + "5, 25\r" + "\xfc\x48" + "\xfd" + " \r");
    // 0xfe repeats a character; 0x11 0x27 is 0x2711 in little-endian order, 10001, one more than a
    // line may hold.
    console.add(std::string("\x55\x28\x28\x01\x00", 5) + "\xfe\x11\x27" + "q" + "\r");
    // A 1 x 1 screen, with three backspaces after only two characters.
    console.add(std::string("\x01\x01\x01\x01\x00", 5) + "ab\x08\x08\x08" + "c\r");
    return 0;
}
