// Fuzz target: one JSON edit through the edit entry, checked from outside the editor.
#include "support/json_probe.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vellumtide::fuzz::JsonProbe probe(vellumtide::CommentsAllowed::no);
    vellumtide::fuzz::check_edit(vellumtide::Format::json, probe, data, size);
    return 0;
}
