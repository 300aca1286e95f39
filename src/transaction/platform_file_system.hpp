// The file-system layer of the platform the program was built for.
#pragma once

#include "transaction/file_system.hpp"

namespace vellumtide {

[[nodiscard]] FileSystem& platform_file_system();

}  // namespace vellumtide
