// The whole TOML edit by the built program (read, parse, splice, parse again, write, fsync,
// rename) on generated configuration files of 1, 10 and 100 MB, side by side with
// "cp F G && sync" of the same file. Three edits: set a deep key, remove a key, replace a table
// (with its arrays of tables) by a value.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "toml_bench_corpus.hpp"
#include "whole_edit_harness.hpp"

namespace vellumtide::bench {
namespace {

const std::string& edit_corpus(std::size_t megabytes) {
    static std::map<std::size_t, std::string> texts;
    auto [it, inserted] = texts.try_emplace(megabytes);
    if (inserted) it->second = generate_toml_config(megabytes << 20);
    return it->second;
}

enum class EditKind { set_deep_key, remove_key, replace_table };

// The service in the middle of the file, so that the edit lands in the middle.
std::string middle_service(const std::string& text) {
    std::size_t services = 0;
    for (std::size_t at = text.find("[services."); at != std::string::npos; at = text.find("[services.", at + 1)) {
        if (text[at - 1] == '\n' && text[at + 1] != '[') ++services;
    }
    return "/services/svc_" + std::to_string(services / 2);
}

KeyEdit key_edit(EditKind kind, const std::string& service) {
    switch (kind) {
        case EditKind::set_deep_key:
            return {"set", service + "/timeout/connect"};
        case EditKind::remove_key:
            return {"remove", service + "/port"};
        case EditKind::replace_table:
            return {"set", service};
    }
    return {};
}

std::string round_value(int round) { return std::to_string(round) + ".5"; }

// Arguments: the file's size in megabytes, and the edit.
void whole_edit(benchmark::State& state) {
    const std::string& text = edit_corpus(static_cast<std::size_t>(state.range(0)));
    const auto kind = static_cast<EditKind>(state.range(1));
    (void)measure_whole_edit(state, {"toml", "toml", text, key_edit(kind, middle_service(text)), round_value});
}

BENCHMARK(whole_edit)
    ->Name("toml_whole_edit")
    ->ArgsProduct({{1, 10, 100}, {0, 1, 2}})
    ->ArgNames({"MB", "edit"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumtide::bench
