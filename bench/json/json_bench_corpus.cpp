// Deterministic generation of configuration-shaped test texts.
#include "json_bench_corpus.hpp"

#include <map>
#include <utility>

namespace vellumtide::bench {
namespace {

void append_service(std::string& out, std::size_t n, CorpusFormat format) {
    const std::string id = std::to_string(n);
    if (format == CorpusFormat::jsonc) out += "    // service " + id + ", generated\n";
    out += "    \"service-" + id + "\": {\n";
    out += "      \"enabled\": " + std::string(n % 3 == 0 ? "false" : "true") + ",\n";
    out += "      \"port\": " + std::to_string(8000 + n % 1000) + ",\n";
    out += "      \"host\": \"10.0." + std::to_string(n % 256) + "." + std::to_string((n * 7) % 256) + "\",\n";
    out += "      \"description\": \"Service \\\"" + id + "\\\" handles requests\\tfor tenant " + id + "\",\n";
    out += "      \"path\": \"C:\\\\Program Files\\\\app-" + id + "\\\\bin\",\n";
    out += "      \"weights\": [0.5, 1.25, -3e2, " + std::to_string(n % 97) + ".75],\n";
    out += "      \"tags\": [\"alpha\", \"beta\", \"region-" + std::to_string(n % 12) + "\"],\n";
    if (format == CorpusFormat::jsonc) out += "      /* limits are per instance */\n";
    out += "      \"limits\": {\"cpu\": 1.5, \"memory\": " + std::to_string(256 * (1 + n % 8)) +
           ", \"burst\": null},\n";
    out += "      \"owner\": \"team \\u00e9quipe " + std::to_string(n % 40) + "\"\n";
    out += "    }";
}

}  // namespace

std::string make_config_corpus(std::size_t size, CorpusFormat format) {
    std::string out;
    // The spare room takes the last entry and the closing lines without another allocation.
    out.reserve(size + 4096);
    out += "{\n  \"version\": 3,\n  \"name\": \"generated configuration\",\n  \"services\": {\n";
    std::size_t n = 0;
    // The size is checked before each entry, so the text can pass it by part of an entry plus the
    // closing lines. A size below the opening lines gives an empty "services" object.
    while (out.size() < size) {
        // The comma goes before every entry but the first, as JSON allows none after the last.
        if (n != 0) out += ",\n";
        append_service(out, n++, format);
    }
    out += "\n  },\n  \"deep\": {\"key\": 0}\n}\n";
    return out;
}

// The returned reference stays valid as other texts are added, because std::map never moves its
// elements.
const std::string& config_corpus(std::size_t megabytes, CorpusFormat format) {
    static std::map<std::pair<std::size_t, CorpusFormat>, std::string> cache;
    const auto key = std::make_pair(megabytes, format);
    auto found = cache.find(key);
    // Megabytes are decimal here: 10 asks for at least 10,000,000 bytes.
    if (found == cache.end()) found = cache.emplace(key, make_config_corpus(megabytes * 1000 * 1000, format)).first;
    return found->second;
}

}  // namespace vellumtide::bench
