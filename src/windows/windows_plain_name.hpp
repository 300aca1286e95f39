// Whether one name of a path is a plain file or directory name that Windows takes literally.
#pragma once

#include <string_view>

#include "windows/windows_string.hpp"

namespace vellumtide {

enum class NameJudgement { plain, refused };

// Refuses a name that ends in a space or dot, holds a character below U+0020 or one of
// < > : " | ? * / \, or whose device stem (the part before the first dot, trailing spaces
// removed, ASCII upper-cased) is CON, PRN, AUX, NUL, CONIN$, CONOUT$, or COM or LPT followed by
// one of 0-9, ¹, ², ³. The name is read with every unpaired surrogate as U+FFFD.
[[nodiscard]] NameJudgement judge_plain_name(WindowsStringView name);

}  // namespace vellumtide
