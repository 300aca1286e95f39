// The verification of an edit, run on its own thread while the transaction writes the new text.
#pragma once

#include <exception>
#include <optional>
#include <string_view>
#include <thread>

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
    // Waits for the thread, if it still runs.
    ~BackgroundVerification();

    // Waits until the thread has ended and gives the check's outcome, every time it is asked. An
    // allocation that failed in the check fails here again.
    [[nodiscard]] Result<void> wait();

private:
    void check(std::string_view text) noexcept;

    EditVerification verification_;  // stays here, where the thread calls it
    std::optional<Result<void>> outcome_;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace vellumtide
