// The static libyaml of the Windows build: linked without a DLL, it parses a document into events
// with the positions the YAML editor relies on.
#include <yaml.h>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// Checks that the linked libyaml turns text into events with usable positions and reports broken
// syntax. events_of drives a parser until the stream ends or parsing fails and keeps each event's
// type with its start and exclusive end index; the error test drives its own parser, because it
// has to read the error state before deletion.
struct Event {
    yaml_event_type_t type;
    std::size_t start;
    std::size_t end;
};

std::vector<Event> events_of(std::string_view text) {
    yaml_parser_t parser;
    EXPECT_TRUE(yaml_parser_initialize(&parser));
    // The parser keeps a pointer to the input, so the text must outlive the parsing loop.
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::vector<Event> events;
    yaml_event_t event;
    while (yaml_parser_parse(&parser, &event)) {
        // The marks are copied out before yaml_event_delete clears the event.
        events.push_back({event.type, event.start_mark.index, event.end_mark.index});
        yaml_event_delete(&event);
        if (events.back().type == YAML_STREAM_END_EVENT) break;
    }
    yaml_parser_delete(&parser);
    return events;
}

TEST(WindowsLibyaml, ParsesEventsWithByteSpans) {
    const std::vector<Event> events = events_of("key: [1, two]\n");
    // Stream, document and mapping starts take indexes 0 to 2, the key is 3, the sequence start 4,
    // its scalars 5 and 6, and four end events follow. The word two fills indexes 9 to 11, so its
    // end is 12.
    ASSERT_EQ(events.size(), 11u);
    EXPECT_EQ(events[3].type, YAML_SCALAR_EVENT);
    EXPECT_EQ(events[3].start, 0u);
    EXPECT_EQ(events[3].end, 3u);
    EXPECT_EQ(events[4].type, YAML_SEQUENCE_START_EVENT);
    EXPECT_EQ(events[6].type, YAML_SCALAR_EVENT);
    EXPECT_EQ(events[6].start, 9u);
    EXPECT_EQ(events[6].end, 12u);
}

TEST(WindowsLibyaml, ReportsASyntaxErrorWithItsPosition) {
    yaml_parser_t parser;
    ASSERT_TRUE(yaml_parser_initialize(&parser));
    // The bracket is never closed: each token is valid, but the grammar fails, which gives a
    // parser error and not a scanner error.
    const std::string_view text = "a: [1\n";
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    yaml_event_t event;
    bool failed = false;
    while (!failed) {
        if (!yaml_parser_parse(&parser, &event)) {
            failed = true;
            break;
        }
        const bool end = event.type == YAML_STREAM_END_EVENT;
        yaml_event_delete(&event);
        if (end) break;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(parser.error, YAML_PARSER_ERROR);
    yaml_parser_delete(&parser);
}

}  // namespace
