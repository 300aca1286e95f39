// Placeholder until the JSON editor lands.
#include "edit/json/json_editor.hpp"

namespace vellumtide {

EditorResult run_json_editor(std::string_view, const KeyPointer&, std::optional<std::string_view>, CommentsAllowed,
                             ConfigurationPresence) {
    return std::unexpected(EditError::plain("unsupported format", ErrorInput::configuration));
}

}  // namespace vellumtide
