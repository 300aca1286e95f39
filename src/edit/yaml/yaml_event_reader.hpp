// The YAML event parser behind the document builder: libyaml, seen through a small interface so
// that no other file of the program includes yaml.h.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string_view>

namespace vellumtide {

enum class YamlEventKind {
    stream_start,
    stream_end,
    document_start,
    document_end,
    alias,
    scalar,
    sequence_start,
    sequence_end,
    mapping_start,
    mapping_end,
};

// One event. Positions count characters (Unicode scalar values) from the start of the text.
// The texts are valid until the next call of `YamlEventReader::next`.
struct YamlEvent {
    YamlEventKind kind = YamlEventKind::stream_start;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string_view anchor;  // the anchor defined on the node, or for an alias the anchor it names
    std::string_view text;    // a scalar's decoded text
    bool plain = false;       // a scalar written in plain style
    bool tagged = false;      // the node carries an explicit tag
    bool explicit_end = false;  // a document end written as "..."
};

enum class YamlPositionUnit { characters, bytes };

// Where the parser found the text malformed; the parser's own wording is not kept.
struct YamlSyntaxError {
    std::uint64_t position = 0;
    YamlPositionUnit unit = YamlPositionUnit::characters;
};

// Reads the events of a UTF-8 text one at a time. The text must outlive the reader.
class YamlEventReader {
public:
    explicit YamlEventReader(std::string_view text);
    ~YamlEventReader();
    YamlEventReader(const YamlEventReader&) = delete;
    YamlEventReader& operator=(const YamlEventReader&) = delete;

    // The next event; after a syntax error or the stream end, no further call is made.
    [[nodiscard]] std::expected<YamlEvent, YamlSyntaxError> next();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vellumtide
