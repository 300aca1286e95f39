// The decoder interface of the TOML conformance suite: a document on standard input, its
// tagged JSON on standard output and status 0, or status 1 when it is not valid TOML.
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "edit/toml/toml_document.hpp"
#include "edit/utf8.hpp"
#include "toml_tagged_json.hpp"

int main() {
#ifdef _WIN32
    // Bytes as they are: no CR LF translation, and a Ctrl-Z is no end of input.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::string input;
    char chunk[65536];
    std::size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) input.append(chunk, read);
    if (std::ferror(stdin)) return 1;

    std::string_view text = input;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (!vellumtide::is_valid_utf8(text)) return 1;
    const auto document = vellumtide::parse_toml_document(text);
    if (!document) return 1;
    const std::string json = vellumtide::toml_tagged_json(*document);
    std::fwrite(json.data(), 1, json.size(), stdout);
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
