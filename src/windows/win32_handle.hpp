// An owned Win32 HANDLE that is closed exactly once, by its owner.
#pragma once

#include <windows.h>

#include <utility>

namespace vellumtide {

class Win32Handle {
public:
    Win32Handle() = default;
    // CreateFileW reports failure as INVALID_HANDLE_VALUE and other calls as null; folding both
    // into null leaves one test for emptiness.
    explicit Win32Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Win32Handle() { reset(); }
    Win32Handle(Win32Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Win32Handle& operator=(Win32Handle&& other) noexcept {
        // Without this test a self-move would close the handle and leave the object empty.
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Win32Handle(const Win32Handle&) = delete;
    Win32Handle& operator=(const Win32Handle&) = delete;

    [[nodiscard]] HANDLE get() const { return handle_; }
    [[nodiscard]] explicit operator bool() const { return handle_ != nullptr; }

    void reset() {
        // The member is cleared before the close, so a repeated reset or the destructor cannot
        // close the same value again.
        if (handle_ != nullptr) CloseHandle(std::exchange(handle_, nullptr));
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace vellumtide
