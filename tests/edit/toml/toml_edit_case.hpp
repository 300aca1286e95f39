// One row of the TOML edit tables: a configuration, a key, a value for "set" (none for
// "remove") and what edit_toml must return.
#pragma once

#include <optional>
#include <string>

#include "edit/key_pointer.hpp"
#include "edit/toml/toml_editor.hpp"
#include "toml_edit_expectation.hpp"

namespace vellumtide::test {

struct TomlEditCase {
    const char* description;
    std::string configuration;
    KeyPointer key;
    std::optional<std::string> value;  // none for "remove"
    EditExpectation expected;
};

inline void run_toml_edit_cases(std::initializer_list<TomlEditCase> cases) {
    for (const TomlEditCase& c : cases) {
        const std::optional<std::string_view> value =
            c.value ? std::optional<std::string_view>(*c.value) : std::nullopt;
        expect_result(verify_now(edit_toml(c.configuration, c.key, value)), c.expected, c.description);
    }
}

inline const std::optional<std::string> remove = std::nullopt;

}  // namespace vellumtide::test
