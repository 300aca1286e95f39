// The libyaml adapter: events with character spans, anchor names, plain style and tag presence.
#include "edit/yaml/yaml_event_reader.hpp"

#include <yaml.h>

#include <cstdlib>

namespace vellumtide {

struct YamlEventReader::State {
    yaml_parser_t parser{};
    yaml_event_t event{};
    bool holds_event = false;

    void release_event() {
        if (holds_event) yaml_event_delete(&event);
        holds_event = false;
    }
};

namespace {

std::string_view view(const yaml_char_t* text) {
    return text == nullptr ? std::string_view{} : std::string_view(reinterpret_cast<const char*>(text));
}

// The anchor and the presence of a tag, which scalars and collection starts carry alike.
template <class NodeEventData>
void read_node_properties(const NodeEventData& data, YamlEvent& out) {
    out.anchor = view(data.anchor);
    out.tagged = data.tag != nullptr;
}

YamlEvent translate(const yaml_event_t& event) {
    YamlEvent out;
    out.start = event.start_mark.index;
    out.end = event.end_mark.index;
    switch (event.type) {
        case YAML_NO_EVENT:
        case YAML_STREAM_START_EVENT:
            out.kind = YamlEventKind::stream_start;
            break;
        case YAML_STREAM_END_EVENT:
            out.kind = YamlEventKind::stream_end;
            break;
        case YAML_DOCUMENT_START_EVENT:
            out.kind = YamlEventKind::document_start;
            break;
        case YAML_DOCUMENT_END_EVENT:
            out.kind = YamlEventKind::document_end;
            out.explicit_end = event.data.document_end.implicit == 0;
            break;
        case YAML_ALIAS_EVENT:
            out.kind = YamlEventKind::alias;
            out.anchor = view(event.data.alias.anchor);
            break;
        case YAML_SCALAR_EVENT:
            out.kind = YamlEventKind::scalar;
            read_node_properties(event.data.scalar, out);
            out.text = std::string_view(reinterpret_cast<const char*>(event.data.scalar.value),
                                        event.data.scalar.length);
            out.plain = event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
            break;
        case YAML_SEQUENCE_START_EVENT:
            out.kind = YamlEventKind::sequence_start;
            read_node_properties(event.data.sequence_start, out);
            break;
        case YAML_SEQUENCE_END_EVENT:
            out.kind = YamlEventKind::sequence_end;
            break;
        case YAML_MAPPING_START_EVENT:
            out.kind = YamlEventKind::mapping_start;
            read_node_properties(event.data.mapping_start, out);
            break;
        case YAML_MAPPING_END_EVENT:
            out.kind = YamlEventKind::mapping_end;
            break;
    }
    return out;
}

// Errors of the reader stage (bad encoding, control characters) carry a byte offset; all others a mark.
YamlSyntaxError syntax_error(const yaml_parser_t& parser) {
    if (parser.error == YAML_READER_ERROR) return {parser.problem_offset, YamlPositionUnit::bytes};
    return {parser.problem_mark.index, YamlPositionUnit::characters};
}

}  // namespace

YamlEventReader::YamlEventReader(std::string_view text) : state_(std::make_unique<State>()) {
    // Fails only when memory is exhausted, which ends the process anyway.
    if (yaml_parser_initialize(&state_->parser) == 0) std::abort();
    yaml_parser_set_encoding(&state_->parser, YAML_UTF8_ENCODING);
    // libyaml refuses a null input even when it is empty, as an absent file's text may be.
    const char* bytes = text.data() == nullptr ? "" : text.data();
    yaml_parser_set_input_string(&state_->parser, reinterpret_cast<const unsigned char*>(bytes), text.size());
}

YamlEventReader::~YamlEventReader() {
    state_->release_event();
    yaml_parser_delete(&state_->parser);
}

std::expected<YamlEvent, YamlSyntaxError> YamlEventReader::next() {
    state_->release_event();
    if (yaml_parser_parse(&state_->parser, &state_->event) == 0) {
        if (state_->parser.error == YAML_MEMORY_ERROR) std::abort();
        return std::unexpected(syntax_error(state_->parser));
    }
    state_->holds_event = true;
    return translate(state_->event);
}

}  // namespace vellumtide
