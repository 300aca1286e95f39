// Placeholder until the POSIX layer lands.
#include "transaction/platform_file_system.hpp"

namespace vellumtide {
namespace {

EditError not_yet() { return EditError::plain("could not open configuration file", ErrorInput::configuration); }

class PlaceholderFileSystem final : public FileSystem {
public:
    Result<ValidatedPath> validate_path(const OsString&) override { return std::unexpected(not_yet()); }
    Result<std::optional<UniqueHandle>> guard_directory(const ValidatedPath&, DirectoryCreation) override {
        return std::unexpected(not_yet());
    }
    Result<std::optional<UniqueHandle>> open_for_reading(const UniqueHandle*, const ValidatedPath&,
                                                         WriterExclusion) override {
        return std::unexpected(not_yet());
    }
    Result<FileIdentity> identify(const UniqueHandle&) override { return std::unexpected(not_yet()); }
    std::optional<FileAttributes> read_attributes(const UniqueHandle&) override { return std::nullopt; }
    std::optional<std::string> read_whole(const UniqueHandle&) override { return std::nullopt; }
    std::uint32_t process_id() override { return 0; }
    std::expected<UniqueHandle, OsErrorClass> create_temporary_file(const UniqueHandle&, const ValidatedPath&,
                                                                    const OsString&) override {
        return std::unexpected(OsErrorClass::other);
    }
    Result<void> check_location(const UniqueHandle&, const UniqueHandle&) override {
        return std::unexpected(not_yet());
    }
    Result<void> copy_access_rules(const UniqueHandle&, const UniqueHandle&) override {
        return std::unexpected(not_yet());
    }
    bool write_and_flush(const UniqueHandle&, std::string_view) override { return false; }
    Result<void> recheck_guard(const UniqueHandle&) override { return std::unexpected(not_yet()); }
    std::expected<void, OsErrorClass> publish(const Publication&) override {
        return std::unexpected(OsErrorClass::other);
    }
    void discard(NativeHandle) override {}
    void close(NativeHandle) override {}
};

}  // namespace

FileSystem& platform_file_system() {
    static PlaceholderFileSystem file_system;
    return file_system;
}

}  // namespace vellumtide
