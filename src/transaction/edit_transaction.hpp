// The guarded edit of one configuration file: read, edit, write a temporary file, publish by rename.
#pragma once

#include "edit/edit_error.hpp"
#include "transaction/edit_request.hpp"
#include "transaction/file_system.hpp"

namespace vellumtide {

// Leaves the configuration file exactly as it was or replaces it whole; never leaves a temporary file.
[[nodiscard]] Result<void> run_edit_transaction(const EditRequest& request, FileSystem& file_system);

}  // namespace vellumtide
