// The scripted fake: files and directories in maps, handles in a table that counts closes.
#include "transaction/fake_file_system.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vellumtide::testing {
namespace {

constexpr Message redirection = "configuration path uses an unsupported Windows destination or redirection";

std::unexpected<EditError> refuse(Message message) {
    return std::unexpected(EditError::plain(message, ErrorInput::configuration));
}

std::string narrow(const OsString& text) { return std::string(text.begin(), text.end()); }

OsString parent_of(const OsString& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == OsString::npos || slash == 0) return os("/");
    return path.substr(0, slash);
}

bool is_guard(Step step) { return step == Step::guard || step == Step::guard_with_creation; }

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
        case Step::create_temporary: return "create_temporary";
        case Step::check_location: return "check_location";
        case Step::copy_access_rules: return "copy_access_rules";
        case Step::write_temporary: return "write_temporary";
        case Step::recheck_guard: return "recheck_guard";
        case Step::publish: return "publish";
    }
    return "?";
}

void FakeFileSystem::add_directory(std::string_view path) {
    OsString directory = os(path);
    while (directories_.insert(directory).second && directory != os("/")) directory = parent_of(directory);
}

void FakeFileSystem::put_file(std::string_view path, FakeFile file) {
    if (file.id == 0) file.id = next_file_id_++;
    files_[os(path)] = std::move(file);
}

void FakeFileSystem::rewrite_file(std::string_view path, std::string bytes) { files_.at(os(path)).bytes = std::move(bytes); }

void FakeFileSystem::remove_file(std::string_view path) { files_.erase(os(path)); }

const FakeFile* FakeFileSystem::file(std::string_view path) const {
    const auto found = files_.find(os(path));
    return found == files_.end() ? nullptr : &found->second;
}

std::vector<std::string> FakeFileSystem::leftovers() const {
    std::vector<std::string> problems;
    for (const auto& [value, handle] : handles_) {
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

const Fault* FakeFileSystem::enter(Step step) {
    log.push_back(step);
    const auto found = std::find_if(faults_.begin(), faults_.end(), [&](const Fault& fault) { return fault.step == step; });
    if (found == faults_.end()) return nullptr;
    struck_ = *found;
    faults_.erase(found);
    return &*struck_;
}

UniqueHandle FakeFileSystem::open_handle(Step opened_by, OsString path, FakeFile snapshot) {
    const std::intptr_t value = next_handle_++;
    handles_.emplace(value, OpenHandle{opened_by, std::move(path), std::move(snapshot)});
    return UniqueHandle(*this, NativeHandle{value});
}

FakeFileSystem::OpenHandle* FakeFileSystem::live(const UniqueHandle& handle, const char* operation) {
    const auto found = handles_.find(handle.get().value);
    if (!handle.held() || found == handles_.end() || found->second.closes != 0) {
        violations.push_back(std::string(operation) + " got a handle that is not open");
        return nullptr;
    }
    return &found->second;
}

FakeFileSystem::OpenHandle* FakeFileSystem::live(const UniqueHandle& handle, Step expected_kind, const char* operation) {
    OpenHandle* open = live(handle, operation);
    if (open == nullptr) return nullptr;
    const bool matches = is_guard(expected_kind) ? is_guard(open->opened_by) : open->opened_by == expected_kind;
    if (!matches) {
        violations.push_back(std::string(operation) + " got the handle from " + step_name(open->opened_by));
        return nullptr;
    }
    return open;
}

void FakeFileSystem::count_close(NativeHandle handle, const char* operation) {
    const auto found = handles_.find(handle.value);
    if (found == handles_.end()) {
        violations.push_back(std::string(operation) + " of an unknown handle");
        return;
    }
    ++found->second.closes;
}

Result<ValidatedPath> FakeFileSystem::validate_path(const OsString& path) {
    const Fault* fault = enter(validations_++ == 0 ? Step::validate_configuration : Step::validate_value);
    if (fault != nullptr) return refuse(*fault->refusal);
    const std::size_t slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash + 1 == path.size()) return refuse(redirection);
    return ValidatedPath{.full = path, .directory = parent_of(path), .name = path.substr(slash + 1)};
}

Result<std::optional<UniqueHandle>> FakeFileSystem::guard_directory(const ValidatedPath& path,
                                                                    DirectoryCreation creation) {
    const Step step = creation == DirectoryCreation::no ? Step::guard : Step::guard_with_creation;
    const Fault* fault = enter(step);
    if (fault != nullptr) return refuse(*fault->refusal);
    if (!directories_.contains(path.directory)) {
        if (creation == DirectoryCreation::no) return std::optional<UniqueHandle>();
        std::vector<OsString> missing;
        for (OsString directory = path.directory; !directories_.contains(directory); directory = parent_of(directory)) {
            missing.push_back(directory);
        }
        for (auto directory = missing.rbegin(); directory != missing.rend(); ++directory) {
            directories_.insert(*directory);
            created_directories.push_back(*directory);
        }
    }
    return std::optional<UniqueHandle>(open_handle(step, path.directory, FakeFile{.kind = FileKind::directory}));
}

Result<std::optional<UniqueHandle>> FakeFileSystem::open_for_reading(const UniqueHandle* guard,
                                                                     const ValidatedPath& path,
                                                                     WriterExclusion exclusion) {
    Step step = Step::open_value;
    if (guard != nullptr) step = configuration_openings_++ == 0 ? Step::open_configuration : Step::reopen_configuration;
    const WriterExclusion wanted = step == Step::open_configuration ? WriterExclusion::take : WriterExclusion::none;
    if (exclusion != wanted) violations.push_back(std::string(step_name(step)) + " with the wrong writer exclusion");
    if (guard != nullptr) live(*guard, Step::guard, step_name(step));
    const Fault* fault = enter(step);
    if (fault != nullptr) return refuse(*fault->refusal);
    const auto found = files_.find(path.full);
    if (found == files_.end()) return std::optional<UniqueHandle>();
    return std::optional<UniqueHandle>(open_handle(step, path.full, found->second));
}

Result<FileIdentity> FakeFileSystem::identify(const UniqueHandle& file) {
    OpenHandle* open = live(file, "identify");
    const bool reopened = open != nullptr && open->opened_by == Step::reopen_configuration;
    if (open != nullptr && !reopened && open->opened_by != Step::open_configuration) {
        violations.push_back("identify of a file that is not the configuration");
    }
    const Fault* fault = enter(reopened ? Step::identify_reopened : Step::identify_configuration);
    if (fault != nullptr) return refuse(*fault->refusal);
    FileIdentity identity{.volume = 7};
    const std::uint64_t id = open != nullptr ? open->snapshot.id : 0;
    std::memcpy(identity.file_id.data(), &id, sizeof id);
    return identity;
}

std::optional<FileAttributes> FakeFileSystem::read_attributes(const UniqueHandle& file) {
    OpenHandle* open = live(file, "read_attributes");
    const bool value = open != nullptr && open->opened_by == Step::open_value;
    if (enter(value ? Step::inspect_value : Step::inspect_configuration) != nullptr || open == nullptr) {
        return std::nullopt;
    }
    return FileAttributes{.kind = open->snapshot.kind, .read_only = open->snapshot.read_only};
}

std::optional<std::string> FakeFileSystem::read_whole(const UniqueHandle& file) {
    OpenHandle* open = live(file, "read_whole");
    Step step = Step::read_configuration;
    if (open != nullptr && open->opened_by == Step::open_value) step = Step::read_value;
    if (open != nullptr && open->opened_by == Step::reopen_configuration) step = Step::reread_configuration;
    if (enter(step) != nullptr || open == nullptr) return std::nullopt;
    return open->snapshot.bytes;
}

std::expected<UniqueHandle, OsErrorClass> FakeFileSystem::create_temporary_file(const UniqueHandle& guard,
                                                                                const ValidatedPath& target,
                                                                                const OsString& name,
                                                                                AccessRuleSource rules) {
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
    const FakeFile created{.id = next_file_id_++};
    files_[path] = created;
    created_temporaries_.push_back(path);
    return open_handle(Step::create_temporary, std::move(path), created);
}

Result<void> FakeFileSystem::check_location(const UniqueHandle& temporary, const UniqueHandle& guard) {
    live(temporary, Step::create_temporary, "check_location");
    live(guard, Step::guard, "check_location");
    const Fault* fault = enter(Step::check_location);
    if (fault != nullptr) return refuse(*fault->refusal);
    return {};
}

Result<void> FakeFileSystem::copy_access_rules(const UniqueHandle& source, const UniqueHandle& temporary) {
    live(source, Step::open_configuration, "copy_access_rules");
    live(temporary, Step::create_temporary, "copy_access_rules");
    const Fault* fault = enter(Step::copy_access_rules);
    if (fault != nullptr) return refuse(*fault->refusal);
    return {};
}

bool FakeFileSystem::write_and_flush(const UniqueHandle& temporary, std::string_view bytes) {
    OpenHandle* open = live(temporary, Step::create_temporary, "write_and_flush");
    if (enter(Step::write_temporary) != nullptr || open == nullptr) return false;
    files_.at(open->path).bytes = std::string(bytes);
    if (after_write) std::exchange(after_write, nullptr)(*this);
    return true;
}

Result<void> FakeFileSystem::recheck_guard(const UniqueHandle& guard) {
    live(guard, Step::guard, "recheck_guard");
    const Fault* fault = enter(Step::recheck_guard);
    if (fault != nullptr) return refuse(*fault->refusal);
    return {};
}

std::expected<void, OsErrorClass> FakeFileSystem::publish(const Publication& publication) {
    OpenHandle* temporary = live(publication.temporary, Step::create_temporary, "publish");
    live(publication.guard, Step::guard, "publish");
    if (publication.replacement == Replacement::replace_existing) {
        live(publication.first_reader, Step::open_configuration, "publish");
        live(publication.second_reader, Step::reopen_configuration, "publish");
    }
    const Fault* fault = enter(Step::publish);
    if (fault != nullptr) return std::unexpected(fault->os_error);
    if (temporary == nullptr) return std::unexpected(OsErrorClass::other);
    if (publication.replacement == Replacement::no_replace && files_.contains(publication.target.full)) {
        return std::unexpected(OsErrorClass::already_exists);
    }
    published_with = publication.replacement;
    temporary->published = true;
    FakeFile published = std::move(files_.at(temporary->path));
    files_.erase(temporary->path);
    files_[publication.target.full] = std::move(published);
    return {};
}

void FakeFileSystem::discard(NativeHandle temporary) {
    const auto found = handles_.find(temporary.value);
    if (found != handles_.end()) {
        if (found->second.opened_by != Step::create_temporary) violations.push_back("discard of a non-temporary handle");
        // Deleting on close would take the published configuration with it.
        if (found->second.published) violations.push_back("discard of a published temporary file");
        const auto file = files_.find(found->second.path);
        // Only the file this handle created; a file that took its name since stays.
        if (file != files_.end() && file->second.id == found->second.snapshot.id) files_.erase(file);
    }
    count_close(temporary, "discard");
}

void FakeFileSystem::close(NativeHandle handle) { count_close(handle, "close"); }

}  // namespace vellumtide::testing
