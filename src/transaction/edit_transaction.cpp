// Placeholder until the transaction lands.
#include "transaction/edit_transaction.hpp"

namespace vellumtide {

Result<void> run_edit_transaction(const EditRequest&, FileSystem&) {
    return std::unexpected(EditError::plain("could not open configuration file", ErrorInput::configuration));
}

}  // namespace vellumtide
