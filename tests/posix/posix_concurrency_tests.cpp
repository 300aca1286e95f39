// Several processes editing one file at the same time: each edit either lands or is told that the
// file is in use, so an editor that tries again never loses anyone's update.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "posix/posix_fixture.hpp"

namespace vellumtide::testing {
namespace {

constexpr int editors = 8;
constexpr int keys_per_editor = 6;
// Far above what contention needs; only there so that a broken lock cannot spin forever.
constexpr int attempts_per_edit = 1'000'000;

// The child's whole life: set its keys one by one, trying again while the file is in use.
int edit_in_child(const PosixTest& test, int editor) {
    for (int key = 0; key < keys_per_editor; ++key) {
        EditRequest request{.operation = Operation::set,
                            .format = Format::json,
                            .file = test.path("config.json"),
                            .key = {"k" + std::to_string(editor) + "_" + std::to_string(key)},
                            .value_file = test.path("value" + std::to_string(editor) + ".json")};
        int attempt = 0;
        for (;; ++attempt) {
            const Result<void> result = test.run(request);
            if (result) break;
            if (std::string_view(result.error().message.text()) != "configuration changed or is in use") {
                std::fprintf(stderr, "editor %d: %s\n", editor, result.error().message.text());
                return 1;
            }
            if (attempt == attempts_per_edit) return 2;
            ::sched_yield();
        }
    }
    return 0;
}

class PosixConcurrency : public PosixTest {};

TEST_F(PosixConcurrency, ConcurrentEditorsNeverLoseAnUpdate) {
    // No file yet: the first edits race to create it, the rest to replace it.
    for (int editor = 0; editor < editors; ++editor) write("value" + std::to_string(editor) + ".json", std::to_string(editor));

    std::vector<pid_t> children;
    for (int editor = 0; editor < editors; ++editor) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(edit_in_child(*this, editor));
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int child_status = 0;
        ASSERT_EQ(::waitpid(child, &child_status, 0), child);
        EXPECT_TRUE(WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0)
            << "an editor failed with status " << child_status;
    }

    const std::optional<std::string> text = read("config.json");
    ASSERT_TRUE(text);
    for (int editor = 0; editor < editors; ++editor) {
        for (int key = 0; key < keys_per_editor; ++key) {
            const std::string member =
                "\"k" + std::to_string(editor) + "_" + std::to_string(key) + "\": " + std::to_string(editor);
            EXPECT_NE(text->find(member), std::string::npos) << member << " lost from " << *text;
        }
    }
    EXPECT_EQ(status("config.json").st_nlink, 1u);
}

}  // namespace
}  // namespace vellumtide::testing
