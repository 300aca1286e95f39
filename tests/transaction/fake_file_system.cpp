// The scripted fake: files and directories in maps, handles in a table that counts closes.
#include "transaction/fake_file_system.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vellumtide::testing {
namespace {

constexpr Message redirection = "configuration path uses an unsupported Windows destination or redirection";

// Each refusal goes out marked as configuration input and without a path, even for the value file,
// so a test that expects the value file's path checks what the transaction itself added.
std::unexpected<EditError> refuse(Message message) {
    return std::unexpected(EditError::plain(message, ErrorInput::configuration));
}

std::string narrow(const OsString& text) { return std::string(text.begin(), text.end()); }

// Gives "/data" for "/data/app" and "/" for "/data". The root is its own parent, so a loop that
// climbs with this needs its own stop.
OsString parent_of(const OsString& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == OsString::npos || slash == 0) return os("/");
    return path.substr(0, slash);
}

bool is_guard(Step step) { return step == Step::guard || step == Step::guard_with_creation; }

// A handle of the fake: the number of its entry in the fake's table, closed when destroyed.
template <class Kind>
class FakeHandle final : public Kind {
public:
    // Keeps a plain pointer to the fake, so the fake must outlive the handles it gave out: the
    // destructor reports back to it.
    FakeHandle(FakeFileSystem& owner, std::intptr_t number) : owner_(&owner), number_(number) {}
    ~FakeHandle() override { owner_->count_close(number_); }
    [[nodiscard]] std::intptr_t number() const { return number_; }

private:
    FakeFileSystem* owner_;
    std::intptr_t number_;
};

// The cast is unchecked: it holds only for handles made by open_handle with the same Kind. Handles
// of another FileSystem must not be passed to the fake.
template <class Kind>
std::intptr_t number_of(const Kind& handle) {
    return static_cast<const FakeHandle<Kind>&>(handle).number();
}

}  // namespace

OsString os(std::string_view ascii) { return OsString(ascii.begin(), ascii.end()); }

const char* step_name(Step step) {
    switch (step) {
        case Step::validate_configuration: return "validate_configuration";
        case Step::validate_value: return "validate_value";
        case Step::guard: return "guard";
        case Step::guard_with_creation: return "guard_with_creation";
        case Step::open_configuration: return "open_configuration";
        case Step::open_value: return "open_value";
        case Step::reopen_configuration: return "reopen_configuration";
        case Step::identify_configuration: return "identify_configuration";
        case Step::identify_reopened: return "identify_reopened";
        case Step::inspect_value: return "inspect_value";
        case Step::inspect_configuration: return "inspect_configuration";
        case Step::read_configuration: return "read_configuration";
        case Step::read_value: return "read_value";
        case Step::reread_configuration: return "reread_configuration";
        case Step::confirm_exclusion: return "confirm_exclusion";
        case Step::create_temporary: return "create_temporary";
        case Step::check_location: return "check_location";
        case Step::copy_access_rules: return "copy_access_rules";
        case Step::write_temporary: return "write_temporary";
        case Step::recheck_guard: return "recheck_guard";
        case Step::publish: return "publish";
        case Step::publish_fallback: return "publish_fallback";
    }
    return "?";
}

// Climbs from the path towards the root and stops at the first directory already known, whose
// parents were added with it. For "/data/app" on an empty fake it inserts "/data/app", "/data" and
// "/".
void FakeFileSystem::add_directory(std::string_view path) {
    OsString directory = os(path);
    while (directories_.insert(directory).second && directory != os("/")) directory = parent_of(directory);
}

void FakeFileSystem::put_file(std::string_view path, FakeFile file) {
    // Zero asks for a fresh id, which is what makes a replacement with equal bytes a different
    // file to identify(). A caller that sets an id itself keeps it.
    if (file.id == 0) file.id = next_file_id_++;
    files_[os(path)] = std::move(file);
}

// Throws std::out_of_range if the file does not exist. The id stays, so identify() sees the same
// file, and handles opened earlier go on reading their old snapshot; only a later opening shows
// the new bytes.
void FakeFileSystem::rewrite_file(std::string_view path, std::string bytes) { files_.at(os(path)).bytes = std::move(bytes); }

void FakeFileSystem::remove_file(std::string_view path) { files_.erase(os(path)); }

const FakeFile* FakeFileSystem::file(std::string_view path) const {
    const auto found = files_.find(os(path));
    return found == files_.end() ? nullptr : &found->second;
}

// Meaningful only once the transaction has returned and its handles are destroyed; before that
// each open handle counts as a problem.
std::vector<std::string> FakeFileSystem::leftovers() const {
    std::vector<std::string> problems;
    for (const auto& [value, handle] : handles_) {
        // Catches both a leak (0 closes) and a double close (2), because closed entries stay in
        // the table.
        if (handle.closes != 1) {
            problems.push_back(std::string("handle from ") + step_name(handle.opened_by) + " closed " +
                               std::to_string(handle.closes) + " times");
        }
    }
    for (const OsString& path : created_temporaries_) {
        if (files_.contains(path)) problems.push_back("temporary file left: " + narrow(path));
    }
    return problems;
}

bool FakeFileSystem::handle_open_with(Step opened_by) const {
    return std::any_of(handles_.begin(), handles_.end(),
                       [&](const auto& entry) { return entry.second.opened_by == opened_by && entry.second.closes == 0; });
}

// Faults for one step strike in the order they were scripted, one per call, so two of them fail
// two successive attempts. The pointer is valid until the next fault strikes, since struck_ is
// then overwritten.
const Fault* FakeFileSystem::enter(Step step) {
    log.push_back(step);
    const auto found = std::find_if(faults_.begin(), faults_.end(), [&](const Fault& fault) { return fault.step == step; });
    if (found == faults_.end()) return nullptr;
    // Copied out first: erasing invalidates the element that found points to.
    struck_ = *found;
    faults_.erase(found);
    return &*struck_;
}

// Numbers are never reused, so each table entry keeps its own close count. The handle gets a copy
// of the file, which is why changes made by a hook show only through a handle opened afterwards.
template <class Kind>
std::unique_ptr<Kind> FakeFileSystem::open_handle(Step opened_by, OsString path, FakeFile snapshot) {
    const std::intptr_t number = next_handle_++;
    handles_.emplace(number, OpenHandle{opened_by, std::move(path), std::move(snapshot)});
    return std::make_unique<FakeHandle<Kind>>(*this, number);
}

// Records a violation and gives null for an unknown or closed handle instead of stopping the test.
// Callers that only check the contract ignore the result and go on.
template <class Kind>
FakeFileSystem::OpenHandle* FakeFileSystem::live(const Kind& handle, const char* operation) {
    const auto found = handles_.find(number_of(handle));
    if (found == handles_.end() || found->second.closes != 0) {
        violations.push_back(std::string(operation) + " got a handle that is not open");
        return nullptr;
    }
    return &found->second;
}

// Adds a check of which step opened the handle. Expecting Step::guard also accepts
// guard_with_creation, while open_configuration and reopen_configuration stay distinct, so mixing
// up the two readers is recorded.
template <class Kind>
FakeFileSystem::OpenHandle* FakeFileSystem::live(const Kind& handle, Step expected_kind, const char* operation) {
    OpenHandle* open = live(handle, operation);
    if (open == nullptr) return nullptr;
    const bool matches = is_guard(expected_kind) ? is_guard(open->opened_by) : open->opened_by == expected_kind;
    if (!matches) {
        violations.push_back(std::string(operation) + " got the handle from " + step_name(open->opened_by));
        return nullptr;
    }
    return open;
}

void FakeFileSystem::count_close(std::intptr_t handle) {
    const auto found = handles_.find(handle);
    if (found == handles_.end()) {
        violations.push_back("close of an unknown handle");
        return;
    }
    ++found->second.closes;
    close_order.push_back(found->second.opened_by);
}

Result<ValidatedPath> FakeFileSystem::validate_path(const OsString& path) {
    // Told apart by order alone: the first validation is the configuration, later ones the value
    // file. The counter is never reset, so a fake serves one transaction.
    const Fault* fault = enter(validations_++ == 0 ? Step::validate_configuration : Step::validate_value);
    // A fault scripted for a step that refuses must carry a refusal; it is read here without a
    // check.
    if (fault != nullptr) return refuse(*fault->refusal);
    const std::size_t slash = path.rfind('/');
    // The first-character test comes before the use of slash, so slash is never npos there.
    // "/data/" is refused because nothing follows its last slash.
    if (path.empty() || path[0] != '/' || slash + 1 == path.size()) return refuse(redirection);
    return ValidatedPath{.full = path, .directory = parent_of(path), .name = path.substr(slash + 1)};
}

Result<std::optional<std::unique_ptr<DirectoryGuard>>> FakeFileSystem::guard_directory(const ValidatedPath& path,
                                                                                       DirectoryCreation creation) {
    const Step step = creation == DirectoryCreation::no ? Step::guard : Step::guard_with_creation;
    const Fault* fault = enter(step);
    if (fault != nullptr) return refuse(*fault->refusal);
    if (!directories_.contains(path.directory)) {
        // A missing directory is a successful empty answer, not a refusal, so the transaction can
        // go on as for a configuration that does not exist yet.
        if (creation == DirectoryCreation::no) return std::optional<std::unique_ptr<DirectoryGuard>>();
        std::vector<OsString> missing;
        // Collects the missing directories from the innermost outwards. The climb ends at a known
        // directory, at the latest the root, which add_directory put in the set; at least one
        // directory must have been added before.
        for (OsString directory = path.directory; !directories_.contains(directory); directory = parent_of(directory)) {
            missing.push_back(directory);
        }
        // Walked backwards so that parents come first: for "/data/new/deep" under "/data",
        // created_directories gets "/data/new" and then "/data/new/deep".
        for (auto directory = missing.rbegin(); directory != missing.rend(); ++directory) {
            directories_.insert(*directory);
            created_directories.push_back(*directory);
        }
    }
    return std::optional<std::unique_ptr<DirectoryGuard>>(
        open_handle<DirectoryGuard>(step, path.directory, FakeFile{.kind = FileKind::directory}));
}

Result<std::optional<std::unique_ptr<ReadingHandle>>> FakeFileSystem::open_for_reading(const DirectoryGuard* guard,
                                                                                       const ValidatedPath& path,
                                                                                       WriterExclusion exclusion) {
    Step step = Step::open_value;
    // A null guard marks the value file. With a guard, the first opening is the one for reading
    // and each later one the re-check; the count goes up even if the opening then fails or finds
    // no file.
    if (guard != nullptr) step = configuration_openings_++ == 0 ? Step::open_configuration : Step::reopen_configuration;
    // Only the first opening of the configuration may shut writers out; the value file and the
    // reopened configuration must ask for none.
    const WriterExclusion wanted = step == Step::open_configuration ? WriterExclusion::take : WriterExclusion::none;
    if (exclusion != wanted) violations.push_back(std::string(step_name(step)) + " with the wrong writer exclusion");
    if (guard != nullptr) live(*guard, Step::guard, step_name(step));
    const Fault* fault = enter(step);
    if (fault != nullptr) return refuse(*fault->refusal);
    const auto found = files_.find(path.full);
    if (found == files_.end()) return std::optional<std::unique_ptr<ReadingHandle>>();
    return std::optional<std::unique_ptr<ReadingHandle>>(open_handle<ReadingHandle>(step, path.full, found->second));
}

Result<FileIdentity> FakeFileSystem::identify(const ReadingHandle& file) {
    OpenHandle* open = live(file, "identify");
    const bool reopened = open != nullptr && open->opened_by == Step::reopen_configuration;
    if (open != nullptr && !reopened && open->opened_by != Step::open_configuration) {
        violations.push_back("identify of a file that is not the configuration");
    }
    const Fault* fault = enter(reopened ? Step::identify_reopened : Step::identify_configuration);
    if (fault != nullptr) return refuse(*fault->refusal);
    FileIdentity identity{.volume = 7};
    // The id comes from the snapshot, so it is that of the file at opening time. If the path is
    // replaced meanwhile, the reopened handle gives another id than the first.
    const std::uint64_t id = open != nullptr ? open->snapshot.id : 0;
    std::memcpy(identity.file_id.data(), &id, sizeof id);
    return identity;
}

std::optional<FileAttributes> FakeFileSystem::read_attributes(const ReadingHandle& file) {
    OpenHandle* open = live(file, "read_attributes");
    const bool value = open != nullptr && open->opened_by == Step::open_value;
    // enter comes first in the condition so that the step is logged and its fault used up even
    // when the handle is bad.
    if (enter(value ? Step::inspect_value : Step::inspect_configuration) != nullptr || open == nullptr) {
        return std::nullopt;
    }
    return FileAttributes{.kind = open->snapshot.kind, .read_only = open->snapshot.read_only};
}

std::optional<std::string> FakeFileSystem::read_whole(const ReadingHandle& file) {
    OpenHandle* open = live(file, "read_whole");
    Step step = Step::read_configuration;
    if (open != nullptr && open->opened_by == Step::open_value) step = Step::read_value;
    if (open != nullptr && open->opened_by == Step::reopen_configuration) step = Step::reread_configuration;
    if (enter(step) != nullptr || open == nullptr) return std::nullopt;
    // The bytes as they were at opening: an in-place rewrite shows up when the reopened handle is
    // read, not through the first one.
    return open->snapshot.bytes;
}

std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> FakeFileSystem::create_temporary_file(
    const DirectoryGuard& guard, const ValidatedPath& target, const OsString& name, AccessRuleSource rules) {
    live(guard, Step::guard, "create_temporary_file");
    temporary_names.push_back(name);
    temporary_rules = rules;
    open_when_temporary_created.clear();
    for (const auto& [value, handle] : handles_) {
        if (handle.closes == 0) open_when_temporary_created.push_back(handle.opened_by);
    }
    const Fault* fault = enter(Step::create_temporary);
    if (fault != nullptr) return std::unexpected(fault->os_error);
    OsString path = target.directory + os("/") + name;
    if (files_.contains(path)) return std::unexpected(OsErrorClass::already_exists);
    // The same id goes into the map and into the handle's snapshot; discard compares the two to
    // recognise its own file.
    const FakeFile created{.id = next_file_id_++};
    files_[path] = created;
    created_temporaries_.push_back(path);
    return open_handle<TemporaryFileHandle>(Step::create_temporary, std::move(path), created);
}

Result<void> FakeFileSystem::check_location(const TemporaryFileHandle& temporary, const DirectoryGuard& guard) {
    live(temporary, Step::create_temporary, "check_location");
    live(guard, Step::guard, "check_location");
    const Fault* fault = enter(Step::check_location);
    if (fault != nullptr) return refuse(*fault->refusal);
    return {};
}

Result<void> FakeFileSystem::copy_access_rules(const ReadingHandle& source, const TemporaryFileHandle& temporary) {
    live(source, Step::open_configuration, "copy_access_rules");
    live(temporary, Step::create_temporary, "copy_access_rules");
    const Fault* fault = enter(Step::copy_access_rules);
    if (fault != nullptr) return refuse(*fault->refusal);
    return {};
}

bool FakeFileSystem::write_and_flush(const TemporaryFileHandle& temporary, std::span<const std::string_view> pieces) {
    OpenHandle* open = live(temporary, Step::create_temporary, "write_and_flush");
    if (enter(Step::write_temporary) != nullptr || open == nullptr) return false;
    std::string& bytes = files_.at(open->path).bytes;
    bytes.clear();
    for (const std::string_view piece : pieces) bytes += piece;
    // The hook is taken out before it is called, so it runs once even if it throws. An exception
    // from it leaves through here with the temporary file already written.
    if (after_write) std::exchange(after_write, nullptr)(*this);
    return true;
}

Result<void> FakeFileSystem::recheck_guard(const DirectoryGuard& guard) {
    live(guard, Step::guard, "recheck_guard");
    const Fault* fault = enter(Step::recheck_guard);
    if (fault != nullptr) return refuse(*fault->refusal);
    return {};
}

Result<void> FakeFileSystem::confirm_writers_excluded(const ReadingHandle& reader) {
    live(reader, Step::open_configuration, "confirm_writers_excluded");
    const Fault* fault = enter(Step::confirm_exclusion);
    if (fault != nullptr) return refuse(*fault->refusal);
    return {};
}

std::expected<void, OsErrorClass> FakeFileSystem::rename_temporary(const TemporaryFileHandle& temporary_handle,
                                                                   const DirectoryGuard& guard,
                                                                   const ValidatedPath& target,
                                                                   Replacement replacement) {
    OpenHandle* temporary = live(temporary_handle, Step::create_temporary, "rename_temporary");
    live(guard, Step::guard, "rename_temporary");
    renames.push_back(replacement);
    const bool readers_open =
        handle_open_with(Step::open_configuration) || handle_open_with(Step::reopen_configuration);
    // Each kind of rename requires its own state of the readers: both open for replace_while_read,
    // none open for replace and no_replace.
    switch (replacement) {
        case Replacement::replace_while_read:
            if (!handle_open_with(Step::open_configuration) || !handle_open_with(Step::reopen_configuration)) {
                violations.push_back("replacing rename without both readers open");
            }
            break;
        case Replacement::replace:
            if (readers_open) violations.push_back("plain replacing rename while a reader is still open");
            break;
        case Replacement::no_replace:
            if (readers_open) violations.push_back("rename of a new file while a reader is open");
            break;
    }
    // Only the plain replace is the fallback; replacing while read and creating a new file both
    // count as publish, so a fault for publish strikes either of them.
    const Fault* fault = enter(replacement == Replacement::replace ? Step::publish_fallback : Step::publish);
    if (fault != nullptr) return std::unexpected(fault->os_error);
    if (temporary == nullptr) return std::unexpected(OsErrorClass::other);
    if (replacement == Replacement::no_replace && files_.contains(target.full)) {
        return std::unexpected(OsErrorClass::already_exists);
    }
    published_with = replacement;
    temporary->published = true;
    FakeFile published = std::move(files_.at(temporary->path));
    files_.erase(temporary->path);
    files_[target.full] = std::move(published);
    return {};
}

void FakeFileSystem::discard(TemporaryFileHandle& temporary) {
    OpenHandle* open = live(temporary, Step::create_temporary, "discard");
    if (open == nullptr) return;
    // Deleting on close would take the published configuration with it.
    if (open->published) violations.push_back("discard of a published temporary file");
    // After a publication the old path is gone from the map, so the published file is not found
    // here even if discard is called on its handle.
    const auto file = files_.find(open->path);
    // Only the file this handle created; a file that took its name since stays.
    if (file != files_.end() && file->second.id == open->snapshot.id) files_.erase(file);
}

}  // namespace vellumtide::testing
