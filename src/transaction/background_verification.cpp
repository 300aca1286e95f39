// The thread is joined, not only waited for: once `wait` returns, it no longer exists, so no
// signal can reach the process through it afterwards.
#include "transaction/background_verification.hpp"

#include <system_error>
#include <utility>

namespace vellumtide {

BackgroundVerification::BackgroundVerification(EditVerification verification, std::string_view text)
    : verification_(std::move(verification)) {
    try {
        thread_ = std::thread([this, text] { check(text); });
    } catch (const std::system_error&) {
        check(text);  // no thread could be started
    }
}

BackgroundVerification::~BackgroundVerification() {
    if (thread_.joinable()) thread_.join();
}

void BackgroundVerification::check(std::string_view text) noexcept {
    try {
        outcome_ = verification_(text);
    } catch (...) {
        failure_ = std::current_exception();
    }
}

Result<void> BackgroundVerification::wait() {
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(failure_);
    return *outcome_;
}

}  // namespace vellumtide
