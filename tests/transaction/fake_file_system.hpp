// A scripted, in-memory file system for driving the edit transaction through every fault path.
// Each operation can be told to fail once; hooks change the files while the transaction runs; every
// handle is tracked so that a test can demand each is closed exactly once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "transaction/file_system.hpp"

namespace vellumtide::testing {

// The operations of the transaction as the fake tells them apart.
enum class Step {
    validate_configuration,
    validate_value,
    guard,
    guard_with_creation,
    open_configuration,
    open_value,
    reopen_configuration,
    identify_configuration,
    identify_reopened,
    inspect_value,
    inspect_configuration,
    read_configuration,
    read_value,
    reread_configuration,
    create_temporary,
    check_location,
    copy_access_rules,
    write_temporary,
    recheck_guard,
    publish,
};

[[nodiscard]] const char* step_name(Step step);

// One scripted failure, used up when it strikes. Steps that return an EditError give `refusal`;
// creation and publication give `os_error`; the others simply fail.
struct Fault {
    Step step;
    std::optional<Message> refusal;
    OsErrorClass os_error = OsErrorClass::other;
};

struct FakeFile {
    std::string bytes;
    FileKind kind = FileKind::regular;
    bool read_only = false;
    std::uint64_t id = 0;  // assigned by the fake when zero
};

[[nodiscard]] OsString os(std::string_view ascii);

class FakeFileSystem final : public FileSystem {
public:
    // Adds a directory and all its parents.
    void add_directory(std::string_view path);
    // Adds or replaces a file (a replacement is another file: it gets a new id).
    void put_file(std::string_view path, FakeFile file);
    // Changes the bytes of an existing file in place (the same file).
    void rewrite_file(std::string_view path, std::string bytes);
    void remove_file(std::string_view path);
    [[nodiscard]] const FakeFile* file(std::string_view path) const;

    void fail(Fault fault) { faults_.push_back(fault); }
    // Runs once, right after the temporary file was written.
    std::function<void(FakeFileSystem&)> after_write;

    std::uint32_t pid = 4242;

    // What the transaction did.
    std::vector<Step> log;
    std::vector<OsString> temporary_names;  // every name tried, in order
    std::optional<AccessRuleSource> temporary_rules;
    std::optional<Replacement> published_with;
    std::vector<OsString> created_directories;
    std::vector<Step> open_when_temporary_created;  // what opened each handle still open then
    std::vector<std::string> violations;  // broken contracts: wrong handles, double closes, ...

    // Problems left at the end: handles not closed exactly once, temporary files still present.
    [[nodiscard]] std::vector<std::string> leftovers() const;
    [[nodiscard]] bool handle_open_with(Step opened_by) const;

    Result<ValidatedPath> validate_path(const OsString& path) override;
    Result<std::optional<UniqueHandle>> guard_directory(const ValidatedPath& path, DirectoryCreation creation) override;
    Result<std::optional<UniqueHandle>> open_for_reading(const UniqueHandle* guard, const ValidatedPath& path,
                                                         WriterExclusion exclusion) override;
    Result<FileIdentity> identify(const UniqueHandle& file) override;
    std::optional<FileAttributes> read_attributes(const UniqueHandle& file) override;
    std::optional<std::string> read_whole(const UniqueHandle& file) override;
    std::uint32_t process_id() override { return pid; }
    std::expected<UniqueHandle, OsErrorClass> create_temporary_file(const UniqueHandle& guard,
                                                                    const ValidatedPath& target, const OsString& name,
                                                                    AccessRuleSource rules) override;
    Result<void> check_location(const UniqueHandle& temporary, const UniqueHandle& guard) override;
    Result<void> copy_access_rules(const UniqueHandle& source, const UniqueHandle& temporary) override;
    bool write_and_flush(const UniqueHandle& temporary, std::string_view bytes) override;
    Result<void> recheck_guard(const UniqueHandle& guard) override;
    std::expected<void, OsErrorClass> publish(const Publication& publication) override;
    void discard(NativeHandle temporary) override;
    void close(NativeHandle handle) override;

private:
    struct OpenHandle {
        Step opened_by;
        OsString path;
        FakeFile snapshot;  // the file as it was when opened
        int closes = 0;
        bool published = false;
    };

    // Logs the step and hands out its scripted fault, if any.
    const Fault* enter(Step step);
    UniqueHandle open_handle(Step opened_by, OsString path, FakeFile snapshot);
    OpenHandle* live(const UniqueHandle& handle, Step expected_kind, const char* operation);
    OpenHandle* live(const UniqueHandle& handle, const char* operation);
    void count_close(NativeHandle handle, const char* operation);

    std::map<OsString, FakeFile> files_;
    std::set<OsString> directories_;
    std::vector<Fault> faults_;
    std::optional<Fault> struck_;
    std::map<std::intptr_t, OpenHandle> handles_;
    std::vector<OsString> created_temporaries_;
    std::intptr_t next_handle_ = 100;
    std::uint64_t next_file_id_ = 1;
    int configuration_openings_ = 0;
    int validations_ = 0;
};

}  // namespace vellumtide::testing
