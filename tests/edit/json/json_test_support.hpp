// Helpers shared by the JSON tests: a compact rendering of a tree with its byte ranges.
#pragma once

#include <string>
#include <vector>

#include "edit/json/json_document.hpp"

namespace vellumtide::testing {

// Renders a value with its ranges, e.g. {0-8 "a"1-7:n6-7(1)}: containers with their range,
// members with name and member range, strings decoded, numbers by source. Walks with an
// explicit stack so that deep trees render too.
inline std::string render_json(JsonValue root) {
    struct Step {
        std::uint32_t index;
        std::string text;  // printed before the node (or, for a closing step, instead of it)
        bool closing;
    };
    const JsonDocument& document = root.document();
    std::string out;
    std::vector<Step> steps{{root.index(), "", false}};
    while (!steps.empty()) {
        Step step = steps.back();
        steps.pop_back();
        out += step.text;
        if (step.closing) continue;
        const JsonValue value(document, step.index);
        const std::string range = std::to_string(value.start()) + "-" + std::to_string(value.end());
        switch (value.kind()) {
            case JsonKind::string: out += "s" + range + "(" + std::string(value.string()) + ")"; break;
            case JsonKind::number: out += "n" + range + "(" + std::string(value.source()) + ")"; break;
            case JsonKind::boolean: out += value.is_true() ? "true" : "false"; break;
            case JsonKind::null: out += "null"; break;
            case JsonKind::array: {
                out += "[" + range;
                std::vector<Step> children;
                for (const JsonValue element : value.elements()) children.push_back({element.index(), " ", false});
                steps.push_back({0, "]", true});
                for (auto child = children.rbegin(); child != children.rend(); ++child) steps.push_back(*child);
                break;
            }
            case JsonKind::object: {
                out += "{" + range;
                std::vector<Step> children;
                for (const JsonMember member : value.members()) {
                    children.push_back({member.value.index(),
                                        " \"" + std::string(member.name) + "\"" + std::to_string(member.start) + "-" +
                                            std::to_string(member.end) + ":",
                                        false});
                }
                steps.push_back({0, "}", true});
                for (auto child = children.rbegin(); child != children.rend(); ++child) steps.push_back(*child);
                break;
            }
        }
    }
    return out;
}

}  // namespace vellumtide::testing
