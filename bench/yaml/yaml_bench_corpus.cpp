// The YAML corpus: one service entry after another until the size is reached.
#include "yaml_bench_corpus.hpp"

#include <map>

namespace vellumtide::bench {
namespace {

// Grows the text from numbered entries, whose varying parts depend on the number alone, and keeps
// each finished size for later calls. Entry 20, for example, gets port 8020, is enabled because 20
// % 3 is 2, has tier-0, and carries a block scalar because 20 % 10 is 0.
void append_service(std::string& out, std::size_t n) {
    const std::string id = std::to_string(n);
    out += "  svc" + id + ":\n";
    out += "    name: \"service " + id + "\"  # shown in the console\n";
    out += "    port: " + std::to_string(8000 + n % 1000) + "\n";
    out += "    enabled: " + std::string(n % 3 == 0 ? "false" : "true") + "\n";
    out += "    tags: [web, 'tier-" + std::to_string(n % 4) + "', eu]\n";
    out += "    limits:\n      cpu: 0.5\n      memory: 512Mi\n";
    out += "    hosts:\n      - host" + id + "a.example.org\n      - host" + id + "b.example.org\n";
    if (n % 10 == 0) out += "    motd: |\n      Welcome to service " + id + ".\n      Be nice.\n";
}

}  // namespace

std::string make_yaml_corpus(std::size_t size) {
    std::string out = "# Generated configuration.\nversion: 3\nservices:\n";
    out.reserve(size + 1024);
    for (std::size_t n = 0; out.size() < size; ++n) append_service(out, n);
    out += "deep:\n  key: 0\n";
    return out;
}

const std::string& yaml_corpus(std::size_t megabytes) {
    static std::map<std::size_t, std::string> cache;
    auto [slot, inserted] = cache.try_emplace(megabytes);
    // A megabyte is 1,000,000 bytes here. References handed out earlier survive the insertion of
    // another size, since std::map does not move its elements.
    if (inserted) slot->second = make_yaml_corpus(megabytes * 1000 * 1000);
    return slot->second;
}

}  // namespace vellumtide::bench
