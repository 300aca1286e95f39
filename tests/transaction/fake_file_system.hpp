// A scripted, in-memory file system for driving the edit transaction through every fault path.
// Each operation can be told to fail once; hooks change the files while the transaction runs; every
// handle is tracked so that a test can demand each is closed exactly once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
    confirm_exclusion,
    create_temporary,
    check_location,
    copy_access_rules,
    write_temporary,
    recheck_guard,
    publish,
    publish_fallback,  // the plain replacing rename after the readers were closed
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
    std::vector<Replacement> renames;  // every rename asked for, in order
    std::vector<OsString> created_directories;
    std::vector<Step> open_when_temporary_created;  // what opened each handle still open then
    std::vector<Step> close_order;  // what opened each handle, in the order the handles were closed
    std::vector<std::string> violations;  // broken contracts: wrong handles, double closes, ...

    // Problems left at the end: handles not closed exactly once, temporary files still present.
    [[nodiscard]] std::vector<std::string> leftovers() const;
    [[nodiscard]] bool handle_open_with(Step opened_by) const;

    Result<ValidatedPath> validate_path(const OsString& path) override;
    Result<std::optional<std::unique_ptr<DirectoryGuard>>> guard_directory(const ValidatedPath& path,
                                                                           DirectoryCreation creation) override;
    Result<std::optional<std::unique_ptr<ReadingHandle>>> open_for_reading(const DirectoryGuard* guard,
                                                                           const ValidatedPath& path,
                                                                           WriterExclusion exclusion) override;
    Result<FileIdentity> identify(const ReadingHandle& file) override;
    std::optional<FileAttributes> read_attributes(const ReadingHandle& file) override;
    std::optional<std::string> read_whole(const ReadingHandle& file) override;
    Result<void> confirm_writers_excluded(const ReadingHandle& reader) override;
    std::uint32_t process_id() override { return pid; }
    std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> create_temporary_file(
        const DirectoryGuard& guard, const ValidatedPath& target, const OsString& name,
        AccessRuleSource rules) override;
    Result<void> check_location(const TemporaryFileHandle& temporary, const DirectoryGuard& guard) override;
    Result<void> copy_access_rules(const ReadingHandle& source, const TemporaryFileHandle& temporary) override;
    bool write_and_flush(const TemporaryFileHandle& temporary, std::span<const std::string_view> pieces) override;
    Result<void> recheck_guard(const DirectoryGuard& guard) override;
    std::expected<void, OsErrorClass> rename_temporary(const TemporaryFileHandle& temporary,
                                                       const DirectoryGuard& guard, const ValidatedPath& target,
                                                       Replacement replacement) override;
    void discard(TemporaryFileHandle& temporary) override;

    // Called by the fake's handles when they are destroyed.
    void count_close(std::intptr_t handle);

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
    template <class Kind>
    std::unique_ptr<Kind> open_handle(Step opened_by, OsString path, FakeFile snapshot);
    template <class Kind>
    OpenHandle* live(const Kind& handle, const char* operation);
    template <class Kind>
    OpenHandle* live(const Kind& handle, Step expected_kind, const char* operation);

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
