// The built program on the real file system under attack: killed with SIGKILL at random points
// of a large edit, and run by many processes on one file at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_runner.hpp"
#include "edit/json/json_parser.hpp"
#include "support/test_text.hpp"

namespace vellumtide::testing {
namespace {

namespace fs = std::filesystem;
using testing_support::read_binary_file;
using testing_support::run_program;

class CrashConsistency : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vellumtide-crash-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { fs::remove_all(directory_); }

    [[nodiscard]] std::string path(const std::string& name) const { return (directory_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // Names in the folder that start like the program's temporary files.
    [[nodiscard]] std::vector<std::string> temporary_files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".vellumtide-config-")) names.push_back(name);
        }
        return names;
    }
    [[nodiscard]] std::vector<std::string> set_arguments(const std::string& key, const std::string& value_file) const {
        return {"set", "--format", "json", "--file", path("config.json"), "--key", key, "--value-file", path(value_file)};
    }

    fs::path directory_;
};

struct RunEnd {
    int status = 0;  // the exit status, or 128 + the signal that ended the run
    std::chrono::microseconds took{};
};

// Runs the program, and with `kill_after` set kills it with SIGKILL once that time has passed.
// `leftover_attempt`, when set, first leaves a temporary file under the child's own process id and
// that attempt number, as a killed run of an earlier process with the same id would have.
RunEnd run_killed(const std::vector<std::string>& arguments, std::optional<std::chrono::microseconds> kill_after,
                  const fs::path& directory, std::optional<int> leftover_attempt = std::nullopt) {
    std::vector<char*> argv;
    const std::string program = PROGRAM_PATH;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (leftover_attempt) {
            const fs::path name = directory / (".vellumtide-config-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(*leftover_attempt) + ".tmp");
            std::ofstream(name, std::ios::binary) << "left by a killed run";
        }
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (kill_after) {
        std::this_thread::sleep_for(*kill_after);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return RunEnd{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                  std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)};
}

// A JSON object of about `size` bytes whose member "target" holds `value`.
std::string large_configuration(std::size_t size, const std::string& value) {
    const std::string member = "  \"padding\": \"" + std::string(100, 'x') + "\",\n";
    std::string text = "{\n";
    for (std::size_t i = 0; text.size() + member.size() < size; ++i) {
        text += "  \"p" + std::to_string(i) + member.substr(3);
    }
    text += "  \"target\": " + value + "\n}\n";
    return text;
}

TEST_F(CrashConsistency, SigkillLeavesTheOldTextOrTheNewOne) {
    constexpr std::size_t file_size = 20 << 20;
    constexpr int rounds = 200;
    const std::string first = large_configuration(file_size, "\"first\"");
    const std::string second = large_configuration(file_size, "\"second\"");
    write("first.json", "\"first\"");
    write("second.json", "\"second\"");
    write("config.json", first);

    // Kills fall anywhere in a whole edit and a little after it. How long an edit takes depends on
    // the load of the machine: each run that ends by itself sets the range for the next ones.
    const RunEnd timed = run_killed(set_arguments("/target", "second.json"), std::nullopt, directory_);
    ASSERT_EQ(timed.status, 0);
    ASSERT_EQ(read_binary_file(path("config.json")), second);
    std::chrono::microseconds whole_edit = timed.took;

    std::mt19937 random(20261220);
    int killed = 0;
    int published = 0;
    bool holds_first = false;
    for (int round = 0; round < rounds; ++round) {
        std::uniform_int_distribution<long> delay(0, whole_edit.count() * 3 / 2);
        const RunEnd run = run_killed(set_arguments("/target", holds_first ? "second.json" : "first.json"),
                                      std::chrono::microseconds(delay(random)), directory_);
        if (run.status == 128 + SIGKILL) {
            ++killed;
        } else {
            whole_edit = run.took;
        }
        const std::string text = read_binary_file(path("config.json"));
        ASSERT_TRUE(text == first || text == second) << "round " << round << ": the file is neither text";
        if ((text == first) != holds_first) ++published;
        holds_first = text == first;
    }
    EXPECT_GT(killed, rounds / 4) << "too few runs were killed before they ended";

    // What killed runs leave behind is their temporary file, under their own process id; a later
    // run never takes such a name, so it still succeeds.
    const std::vector<std::string> leftovers = temporary_files();
    ASSERT_EQ(run_killed(set_arguments("/target", holds_first ? "second.json" : "first.json"), std::nullopt, directory_).status, 0);
    EXPECT_EQ(read_binary_file(path("config.json")), holds_first ? second : first);
    EXPECT_EQ(temporary_files().size(), leftovers.size()) << "the finished run left a temporary file";
    std::cout << killed << " of " << rounds << " runs killed, " << published << " published; a whole edit took "
              << timed.took.count() << " us at first, " << whole_edit.count() << " us at last; " << leftovers.size()
              << " temporary files were left\n";
}

TEST_F(CrashConsistency, TemporaryFileOfAnEarlierProcessWithTheSameIdDoesNotBlockTheEdit) {
    write("config.json", "{\"a\": 1}");
    write("value.json", "2");
    ASSERT_EQ(run_killed(set_arguments("/a", "value.json"), std::nullopt, directory_, 0).status, 0);
    EXPECT_EQ(read_binary_file(path("config.json")), "{\"a\": 2}");
    EXPECT_EQ(temporary_files().size(), 1u) << "the leftover is not the program's to remove, and it adds none";
}

TEST_F(CrashConsistency, ConcurrentRunsEitherLandOrReportTheFileInUse) {
    constexpr int processes = 20;
    constexpr int edits_per_process = 50;
    // Far above what contention needs; only there so that a broken lock cannot spin forever.
    constexpr int attempts_per_edit = 100'000;
    const std::string in_use = path("config.json") + ": configuration changed or is in use\n";
    write("config.json", "{}\n");
    for (int process = 0; process < processes; ++process) {
        write("value" + std::to_string(process) + ".json", std::to_string(process));
    }

    // Each child sets its own keys one after the other, trying again while the file is in use,
    // and reads the file after every run. Its exit status says what went wrong, if anything.
    const auto child_work = [&](int process) {
        std::minstd_rand random(static_cast<unsigned>(process) + 1);
        for (int edit = 0; edit < edits_per_process; ++edit) {
            const std::string key = "/k" + std::to_string(process) + "_" + std::to_string(edit);
            for (int attempt = 0;; ++attempt) {
                if (attempt == attempts_per_edit) return 2;
                const auto run = run_program(PROGRAM_PATH, set_arguments(key, "value" + std::to_string(process) + ".json"));
                const std::string text = read_binary_file(path("config.json"));
                if (!parse_json_document(std::string_view(text), CommentsAllowed::no)) return 3;
                if (run.exit_status == 0 && run.standard_error.empty()) break;
                if (run.exit_status != 1 || run.standard_error != in_use) {
                    std::fprintf(stderr, "%s", run.standard_error.c_str());
                    return 4;
                }
                // A short random pause, so that the same processes do not collide again at once.
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
            }
        }
        return 0;
    };
    std::vector<pid_t> children;
    for (int process = 0; process < processes; ++process) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(child_work(process));
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a child failed: 2 gave up on a busy file, 3 saw a file that does not parse, 4 saw another error ("
            << status << ")";
    }

    const std::string text = read_binary_file(path("config.json"));
    const Result<JsonDocument> document = parse_json_document(std::string_view(text), CommentsAllowed::no);
    ASSERT_TRUE(document);
    std::size_t members = 0;
    for (const JsonMember& member : document->root()->members()) {
        (void)member;
        ++members;
    }
    EXPECT_EQ(members, std::size_t{processes} * edits_per_process) << "an update was lost";
    for (int process = 0; process < processes; ++process) {
        for (int edit = 0; edit < edits_per_process; ++edit) {
            const std::string member =
                "\"k" + std::to_string(process) + "_" + std::to_string(edit) + "\": " + std::to_string(process);
            EXPECT_NE(text.find(member), std::string::npos) << member << " was lost";
        }
    }
    EXPECT_TRUE(temporary_files().empty()) << "a finished run left its temporary file";
}

}  // namespace
}  // namespace vellumtide::testing
