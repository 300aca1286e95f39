// One bare libyaml event pass, called directly.
#include "yaml_bare_pass.hpp"

#include <yaml.h>

#include <chrono>

namespace vellumtide::bench {

// Pulls libyaml events from a text in memory until the stream end and counts them; the timed
// variant averages repeated passes. A zero count can double as the failure signal because a
// readable text, even an empty one, yields at least a stream start and a stream end.
std::size_t bare_libyaml_pass(std::string_view text) {
    yaml_parser_t parser;
    if (yaml_parser_initialize(&parser) == 0) return 0;
    yaml_parser_set_encoding(&parser, YAML_UTF8_ENCODING);
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::size_t events = 0;
    for (;;) {
        yaml_event_t event;
        if (yaml_parser_parse(&parser, &event) == 0) {
            events = 0;
            break;
        }
        ++events;
        // Read before yaml_event_delete, which zeroes the event; a test after it would not see the
        // stream end.
        const bool end = event.type == YAML_STREAM_END_EVENT;
        yaml_event_delete(&event);
        if (end) break;
    }
    yaml_parser_delete(&parser);
    return events;
}

double bare_libyaml_pass_seconds(std::string_view text, int runs) {
    double total = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::size_t events = bare_libyaml_pass(text);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (events == 0) return 0;
    }
    return total / runs;
}

}  // namespace vellumtide::bench
