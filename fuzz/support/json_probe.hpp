// The view of JSON and JSONC texts that the edit checks need, walked without the editor's lookup.
#pragma once

#include "edit/json/json_editor.hpp"
#include "support/edit_invariants.hpp"

namespace vellumtide::fuzz {

class JsonProbe final : public FormatProbe {
public:
    explicit JsonProbe(CommentsAllowed comments) : comments_(comments) {}

    [[nodiscard]] std::optional<KeyLocation> locate(std::string_view text, const KeyPointer& key) const override;
    [[nodiscard]] bool holds_value(std::string_view text, const KeyPointer& key, std::string_view value,
                                   ValueMatch match) const override;

private:
    CommentsAllowed comments_;
};

}  // namespace vellumtide::fuzz
