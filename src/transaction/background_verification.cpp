// The check runs through std::async, whose future waits for the thread when it goes and carries
// an exception of the check (an allocation failure) over to the thread that waits.
#include "transaction/background_verification.hpp"

#include <system_error>
#include <utility>

namespace vellumtide {

BackgroundVerification::BackgroundVerification(EditVerification verification, std::string_view text)
    : verification_(std::move(verification)) {
    try {
        running_ = std::async(std::launch::async, [this, text] { return verification_(text); });
    } catch (const std::system_error&) {
        outcome_ = verification_(text);  // no thread could be started
    }
}

Result<void> BackgroundVerification::wait() {
    if (!outcome_) outcome_ = running_.get();
    return *outcome_;
}

}  // namespace vellumtide
