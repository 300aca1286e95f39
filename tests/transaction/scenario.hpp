// A configuration file and a value file in the fake, and the "set" request that edits them.
#pragma once

#include <string>
#include <string_view>

#include "transaction/edit_request.hpp"
#include "transaction/fake_file_system.hpp"

namespace vellumtide::testing {

inline constexpr std::string_view configuration_path = "/data/app/config.json";
inline constexpr std::string_view value_path = "/data/value.json";

struct Scenario {
    FakeFileSystem files;
    EditRequest request;

    // "set" of /a to the value 1 in the configuration {}.
    Scenario() {
        files.add_directory("/data/app");
        files.put_file(configuration_path, {.bytes = "{}"});
        files.put_file(value_path, {.bytes = "1"});
        request = EditRequest{.operation = Operation::set,
                              .format = Format::json,
                              .file = os(configuration_path),
                              .key = {"a"},
                              .value_file = os(value_path)};
    }

    void make_remove(std::string key) {
        request.operation = Operation::remove;
        request.key = {std::move(key)};
        request.value_file.reset();
    }

    [[nodiscard]] const FakeFile* configuration() const {
        return files.file(std::string(request.file.begin(), request.file.end()));
    }
};

}  // namespace vellumtide::testing
