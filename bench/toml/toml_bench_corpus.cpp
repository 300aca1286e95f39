// One block per service, each a few hundred bytes of typical configuration.
#include "toml_bench_corpus.hpp"

namespace vellumtide::bench {
namespace {

// Builds a TOML text by appending numbered service blocks after a short heading until the
// requested size is reached. Table names carry the number, so no table is defined twice, and the
// other varying values follow from it, so the same size gives the same bytes. Within a block the
// order matters: a key belongs to the latest header, so the service's own keys come before its two
// endpoint tables.
void append_service(std::string& out, std::size_t n) {
    const std::string id = std::to_string(n);
    out += "# Service " + id + ": settings owned by the platform team.\n";
    out += "[services.svc_" + id + "]\n";
    out += "name = \"service-" + id + "\"\n";
    out += "enabled = " + std::string(n % 3 == 0 ? "false" : "true") + "\n";
    out += "port = " + std::to_string(8000 + n % 1000) + "  # listening port\n";
    out += "max_connections = 1_024\n";
    out += "timeout.connect = 1.5\n";
    out += "timeout.read = 30.0\n";
    out += "retry.backoff = 2.5e-1\n";
    out += "tags = [\"web\", \"internal\", 'tier-" + std::to_string(n % 4) + "']\n";
    out += "owner = { name = \"Ops \\u00e9quipe\", email = 'ops@example.com', on_call = true }\n";
    // The day runs from 01 to 28 with a leading zero where needed: n = 8 gives 09 and n = 9 gives
    // 10.
    out += "started = 2024-01-" + std::string(n % 28 < 9 ? "0" : "") + std::to_string(n % 28 + 1) +
           "T12:30:00Z\n";
    out += "maintenance = 03:00:00\n";
    out += "path = 'C:\\Services\\svc_" + id + "'\n";
    out += "description = \"\"\"\nHandles requests for tenant " + id + ".\n\tSecond line with a \\\"quote\\\".\"\"\"\n";
    out += "\n[[services.svc_" + id + ".endpoint]]\n";
    out += "path = \"/api/v1/items\"\n";
    out += "weight = 0.75\n";
    out += "methods = [ \"GET\", \"POST\", ]\n";
    out += "\n[[services.svc_" + id + ".endpoint]]\n";
    out += "path = \"/health\"\n";
    out += "weight = 1e-3\n";
    out += "limits = { rps = 0x1F4, burst = 0o17, mask = 0b1010 }\n\n";
}

}  // namespace

std::string generate_toml_config(std::size_t bytes) {
    std::string out;
    // The spare room lets the last block run past the size without another allocation.
    out.reserve(bytes + 1024);
    out += "# Generated configuration\ntitle = \"benchmark\"\nversion = 3\n\n";
    // Blocks are appended whole, so the text may end beyond the size but never inside a table.
    for (std::size_t n = 0; out.size() < bytes; ++n) append_service(out, n);
    return out;
}

}  // namespace vellumtide::bench
