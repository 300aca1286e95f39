// Standard output and standard error of the Windows program.
#pragma once

#include <string_view>

namespace vellumtide {

enum class StandardStream { output, error };

// Writes UTF-8 text to the stream: through WriteConsoleW as UTF-16 when the stream is a console,
// so that non-ASCII names show as they are, and as the UTF-8 bytes unchanged when it is redirected.
void write_standard_stream(StandardStream stream, std::string_view text);

}  // namespace vellumtide
