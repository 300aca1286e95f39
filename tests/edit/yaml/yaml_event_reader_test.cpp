// What libyaml reports, recorded: character spans, absent values, trailing commas, block scalar
// ends, document markers, errors in a second document, and anchors by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/yaml/yaml_event_reader.hpp"

namespace vellumtide {
namespace {

struct Seen {
    YamlEventKind kind;
    std::uint64_t start;
    std::uint64_t end;
    std::string text;
};

// Every event up to the stream end, or up to the error (recorded with kind stream_end and
// the error position in `start`, and "error" as text).
std::vector<Seen> events_of(std::string_view yaml) {
    YamlEventReader reader(yaml);
    std::vector<Seen> seen;
    for (;;) {
        auto event = reader.next();
        if (!event) {
            seen.push_back({YamlEventKind::stream_end, event.error().position, 0, "error"});
            return seen;
        }
        seen.push_back({event->kind, event->start, event->end, std::string(event->text)});
        if (event->kind == YamlEventKind::stream_end) return seen;
    }
}

const Seen& find_event(const std::vector<Seen>& seen, YamlEventKind kind, std::size_t occurrence = 0) {
    for (const Seen& event : seen) {
        if (event.kind == kind && occurrence-- == 0) return event;
    }
    static const Seen none{YamlEventKind::stream_start, 999, 999, "none"};
    return none;
}

TEST(YamlEventReader, PositionsCountCharacters) {
    const auto seen = events_of("é: 1\nb: 2\n");
    EXPECT_EQ(find_event(seen, YamlEventKind::scalar, 2).start, 5U);  // "b" is byte 6, character 5
}

TEST(YamlEventReader, AbsentValueIsAnEmptyPlainScalarWhereTheNextTokenWouldBe) {
    // libyaml gives the empty scalar an empty span just after the indicator (at the line break
    // or the comma), not the span of the following token; the edits verify their results.
    auto seen = events_of("key:\nb: 2\n");
    EXPECT_EQ(find_event(seen, YamlEventKind::scalar, 1).text, "");
    EXPECT_EQ(find_event(seen, YamlEventKind::scalar, 1).start, 4U);
    EXPECT_EQ(find_event(seen, YamlEventKind::scalar, 1).end, 4U);
    seen = events_of("a: {x: ,}\n");
    EXPECT_EQ(find_event(seen, YamlEventKind::scalar, 2).start, 7U);
    EXPECT_EQ(find_event(seen, YamlEventKind::scalar, 2).end, 7U);
}

TEST(YamlEventReader, FlowEndAfterTrailingCommaStartsAtTheBracket) {
    EXPECT_EQ(find_event(events_of("{a: 1, b: 2,}"), YamlEventKind::mapping_end).start, 12U);
    EXPECT_EQ(find_event(events_of("{a: 1, b: 2, # c\n}"), YamlEventKind::mapping_end).start, 17U);
    EXPECT_EQ(find_event(events_of("[1, 2 ,]"), YamlEventKind::sequence_end).start, 7U);
    const Seen start = find_event(events_of("{a: 1}"), YamlEventKind::mapping_start);
    EXPECT_EQ(start.start, 0U);
    EXPECT_EQ(start.end, 1U);  // just after the opening bracket
}

TEST(YamlEventReader, BlockScalarSpanTakesItsLineBreakAndTrailingBlankLines) {
    EXPECT_EQ(find_event(events_of("a: |\n  x\nb: 1\n"), YamlEventKind::scalar, 1).end, 9U);
    EXPECT_EQ(find_event(events_of("a: |\n  x\n\n\n"), YamlEventKind::scalar, 1).end, 11U);
}

TEST(YamlEventReader, DocumentMarkersBetweenDocuments) {
    const auto seen = events_of("a: 1\n...\n---\nb: 2\n");
    EXPECT_EQ(find_event(seen, YamlEventKind::document_end).start, 5U);
    EXPECT_EQ(find_event(seen, YamlEventKind::document_start, 1).start, 9U);
}

TEST(YamlEventReader, ErrorInSecondDocumentComesAfterItsStart) {
    const auto seen = events_of("a: 1\n---\nb: [\n");
    EXPECT_EQ(find_event(seen, YamlEventKind::document_start, 1).start, 5U);
    EXPECT_EQ(seen.back().text, "error");
}

TEST(YamlEventReader, AliasesNameAnchorsWithoutChecking) {
    YamlEventReader reader("*a");
    ASSERT_TRUE(reader.next());  // stream start
    ASSERT_TRUE(reader.next());  // document start
    const auto alias = reader.next();
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->kind, YamlEventKind::alias);
    EXPECT_EQ(alias->anchor, "a");
}

TEST(YamlEventReader, TagsAndAnchorsOnScalars) {
    YamlEventReader reader("!!str &x 5");
    ASSERT_TRUE(reader.next());
    ASSERT_TRUE(reader.next());
    const auto scalar = reader.next();
    ASSERT_TRUE(scalar);
    EXPECT_TRUE(scalar->tagged);
    EXPECT_TRUE(scalar->plain);  // the style stays plain; a tagged scalar is never compared anyway
    EXPECT_EQ(scalar->anchor, "x");
}

TEST(YamlEventReader, EmptyViewWithoutStorageIsAnEmptyStream) {
    const auto seen = events_of(std::string_view{});
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen.back().kind, YamlEventKind::stream_end);
    EXPECT_NE(seen.back().text, "error");
}

TEST(YamlEventReader, ReaderErrorsReportBytes) {
    YamlEventReader reader("a: \x01\n");
    const auto event = reader.next();
    ASSERT_FALSE(event);
    EXPECT_EQ(event.error().unit, YamlPositionUnit::bytes);
    EXPECT_EQ(event.error().position, 3U);
}

}  // namespace
}  // namespace vellumtide
