// The built program writing --output, as a process of its own: ended by a
// signal in the middle, and refused the flush of its file to the disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "terminal_session.h"

namespace pellion {
namespace {

class OutputProcessTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(workspace.generated()); }

    // Every entry of the workspace but what it was made with.
    std::vector<std::string> left_behind() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(workspace.folder())) {
            const std::string name = entry.path().filename().string();
            if (name != "DATA" && name != "Output" && name != "bin" && name != "run-pellion") {
                names.push_back(name);
            }
        }
        for (const auto& entry : fs::directory_iterator(workspace.folder() / "Output")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    Workspace workspace;
};

bool temporary_exists(const fs::path& folder, const std::string& name) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("." + name + ".")) return true;
    }
    return false;
}

// Killed while it writes, the program takes its temporary file with it and
// ends by the signal, as it would have without one.
TEST_F(OutputProcessTest, ASignalWhileWritingRemovesTheTemporaryFile) {
    const fs::path output = workspace.folder() / "all.csv";
    std::vector<std::string> args = {PELLION_BINARY,
                                     "tabulate",
                                     "--all",
                                     "--route",
                                     "inhalation",
                                     "--jobs",
                                     "1",
                                     "--format",
                                     "csv",
                                     "--data",
                                     workspace.folder().string(),
                                     "--output",
                                     output.string()};
    // Enough ranges that the run lasts well past the moment the signal comes.
    for (int start = 0; start < 100; start += 10) {
        args.insert(args.end(),
                    {"--ages", std::to_string(start) + "," + std::to_string(start + 10)});
    }
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(signal_number));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As a shell starts a command in the foreground: no signal ignored.
            for (const int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
            std::vector<char*> argv;
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + LongWait;
        int status = 0;
        bool ended = false;
        while (!temporary_exists(workspace.folder(), "all.csv")) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (ended || std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_FALSE(ended) << "the program ended before it was sent the signal";
        ASSERT_EQ(kill(child, signal_number), 0);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(left_behind(), std::vector<std::string>{});
    }
}

// A flush to the disk that fails is a failed write: nothing is published and
// the file it would have replaced stays as it was.
TEST_F(OutputProcessTest, AFailedFlushToTheDiskPublishesNothing) {
    if (run_command({"strace", "-o", "/dev/null", "true"}).status != 0) {
        GTEST_SKIP() << "strace cannot run here";
    }
    const fs::path output = workspace.folder() / "tables.TXT";
    write_file(output, "an earlier table");
    // The leak check of the sanitizer build cannot run under a tracer.
    std::vector<std::string> command = {"strace", "-f",
                                        "-o",     "/dev/null",
                                        "-e",     "trace=fsync",
                                        "-e",     "inject=fsync:error=EIO",
                                        "env",    "ASAN_OPTIONS=detect_leaks=0"};
    command.insert(command.end(),
                   {PELLION_BINARY, "tabulate", "Am-241", "--route", "h", "--ages", "5,25",
                    "--data", workspace.folder().string(), "--output", output.string(), "--force"});
    const CommandResult run = run_command(command);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(output.string() + ": cannot be written: Input/output error"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(read_file(output), "an earlier table");
    EXPECT_EQ(left_behind(), std::vector<std::string>{"tables.TXT"});
}

}  // namespace
}  // namespace pellion
