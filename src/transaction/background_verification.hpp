// The verification of an edit, run on its own thread while the transaction writes the new text.
#pragma once

#include <future>
#include <optional>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/editor_contract.hpp"

namespace vellumtide {

class BackgroundVerification {
public:
    // Starts checking `text`, which must stay alive and unchanged until the check has finished.
    // Where no thread can be started, the check runs here and now.
    BackgroundVerification(EditVerification verification, std::string_view text);

    BackgroundVerification(const BackgroundVerification&) = delete;
    BackgroundVerification& operator=(const BackgroundVerification&) = delete;
    // Waits for a check still running: the future of std::async does.
    ~BackgroundVerification() = default;

    // Waits for the check and gives its outcome, every time it is asked. An allocation that failed
    // in the check fails here again.
    [[nodiscard]] Result<void> wait();

private:
    EditVerification verification_;  // stays here, where the thread calls it
    std::future<Result<void>> running_;
    std::optional<Result<void>> outcome_;
};

}  // namespace vellumtide
