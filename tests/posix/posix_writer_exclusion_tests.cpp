// Other programs writing the configuration file while an edit runs: a writer that holds the file
// open, or opens it during the edit, makes the edit stop, and the writer's update is kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "posix/posix_fixture.hpp"
#include "transaction/edit_transaction.hpp"
#include "transaction/platform_file_system.hpp"

namespace vellumtide::testing {
namespace {

constexpr const char* changed = "configuration changed or is in use";

// Whether the file system under the test directory grants this process a read lease.
bool leases_granted(const std::string& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool granted = ::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0;
    if (granted) ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
    ::close(descriptor);
    return granted;
}

class PosixWriterExclusion : public PosixTest {
protected:
    void SetUp() override {
        PosixTest::SetUp();
        write("probe.json", "{}");
        if (!leases_granted(path("probe.json"))) {
            GTEST_SKIP() << "the file system under " << root_ << " grants no leases; only the lock and the content "
                         << "check keep writers' updates here";
        }
    }
};

TEST_F(PosixWriterExclusion, AWriterHoldingTheFileOpenStopsTheEdit) {
    write("config.json", "{}");
    const int writer = ::open(path("config.json").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(outcome_text(set("config.json", "a", "1")), changed);
    // The writer's update lands in the configuration file, not in a replaced one.
    ASSERT_EQ(::pwrite(writer, "{\"w\": 9}", 8, 0), 8);
    ASSERT_EQ(::close(writer), 0);
    EXPECT_EQ(read("config.json"), "{\"w\": 9}");
}

TEST_F(PosixWriterExclusion, AWriterOpeningTheFileDuringTheEditStopsItAndKeepsItsUpdate) {
    for (const char* step : {"create_temporary_file", "write_and_flush", "holds_exactly", "confirm_writers_excluded"}) {
        if (std::string_view(step) != "create_temporary_file") start_over();
        write("config.json", "{}");
        ForeignWriters writers;
        HookedFileSystem files(platform_file_system());
        bool started = false;
        files.before = [&](std::string_view operation) {
            if (started || operation != step) return;
            started = true;
            writers.start(path("config.json"), "{\"w\": 9}");
        };
        const Result<void> result = run_edit_transaction(set_request("config.json", "a", "1"), files);
        writers.finish();
        EXPECT_TRUE(started) << step;
        EXPECT_EQ(outcome_text(result), changed) << "writer opened before " << step;
        EXPECT_EQ(read("config.json"), "{\"w\": 9}") << "writer opened before " << step;
        EXPECT_EQ(status("config.json").st_nlink, 1u) << step;
    }
}

TEST_F(PosixWriterExclusion, WithoutALeaseTheLockAndTheContentCheckRemain) {
    // Where leases exist, the file is given away and CAP_LEASE dropped, so that no lease can be had.
    if (::geteuid() != 0) GTEST_SKIP() << "giving the file to another owner and dropping CAP_LEASE needs root";
    write("config.json", "{}");
    ASSERT_EQ(::chown(path("config.json").c_str(), 1234, 1234), 0);
    const WithoutLeaseCapability without_lease;
    ASSERT_TRUE(without_lease.dropped());
    EXPECT_EQ(outcome_text(set("config.json", "a", "1")), "success");
    EXPECT_EQ(read("config.json"), "{\"a\": 1}");
    EXPECT_EQ(status("config.json").st_uid, 1234u);
}

}  // namespace
}  // namespace vellumtide::testing
