// Fuzz target: one JSONC edit through the edit entry, checked from outside the editor.
#include "support/json_probe.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vellumtide::fuzz::JsonProbe probe(vellumtide::CommentsAllowed::yes);
    vellumtide::fuzz::check_edit(vellumtide::Format::jsonc, probe, data, size);
    return 0;
}
