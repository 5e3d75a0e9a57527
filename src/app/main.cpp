// Pellion: lifetime cancer risk per unit intake of a radionuclide, by age at
// exposure, sex and cancer site.
#include <clocale>
#include <cstdio>
#include <iostream>

#include "app/cli.h"
#include "app/clock.h"
#include "app/desktop.h"
#include "app/dialogue.h"
#include "platform/standard_streams.h"
#include "textio/console.h"
#ifdef _WIN32
#include "textio/windows_console.h"
#else
#include "textio/terminal.h"
#endif

namespace {
#ifdef _WIN32
using SystemConsoleBackend = pellion::WindowsConsoleBackend;
#else
using SystemConsoleBackend = pellion::TerminalBackend;
#endif
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::ios::sync_with_stdio(false);
        pellion::write_standard_streams_as_bytes();
        const pellion::Utf8Console utf8_console;
        pellion::SystemClock clock;
        const int status =
            pellion::run_command_line(argc, argv, clock, std::cout, std::cerr,
                                      pellion::is_terminal(pellion::StandardStream::Error));
        std::cout.flush();
        std::cerr.flush();
        return status;
    }
    // Checked before curses starts, so that a file or pipe gets no escape codes.
    if (!pellion::is_terminal(pellion::StandardStream::Input) ||
        !pellion::is_terminal(pellion::StandardStream::Output)) {
        std::fprintf(stderr,
                     "pellion: the dialogue needs a terminal for its input and output; without "
                     "one, use pellion tabulate (see pellion --help)\n");
        return 2;
    }
    std::setlocale(LC_ALL, "");
    pellion::DialogueResult result;
    {
        SystemConsoleBackend terminal;
        pellion::Console console(terminal);
        pellion::SystemClock clock;
        pellion::SystemDesktop desktop;
        result = pellion::run_dialogue(console, clock, desktop, ".");
    }
    // The terminal is back as it was, and the exit screen went with it.
    const pellion::Utf8Console utf8_console;
    if (result.report) {
        std::printf("Pellion: report written to %s\n", result.report->string().c_str());
    } else if (result.left_report) {
        std::printf("Pellion: no report was written; the complete report is in %s\n",
                    result.left_report->string().c_str());
    } else {
        std::printf("Pellion: no report was written.\n");
    }
    std::fflush(stdout);
    return result.exit_code;
}
