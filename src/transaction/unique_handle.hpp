// An open file-system handle owned by the transaction and closed through its layer exactly once.
#pragma once

#include <cstdint>
#include <utility>

namespace vellumtide {

class FileSystem;

// The layer's own handle value; only the layer knows what it means.
struct NativeHandle {
    std::intptr_t value = -1;
    friend bool operator==(NativeHandle, NativeHandle) = default;
};

class UniqueHandle {
public:
    UniqueHandle() = default;
    UniqueHandle(FileSystem& owner, NativeHandle handle) : owner_(&owner), handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), handle_(other.handle_) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            owner_ = std::exchange(other.owner_, nullptr);
            handle_ = other.handle_;
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    [[nodiscard]] bool held() const { return owner_ != nullptr; }
    [[nodiscard]] NativeHandle get() const { return handle_; }

    // Gives up ownership without closing; the caller now owns the handle.
    [[nodiscard]] NativeHandle release() {
        owner_ = nullptr;
        return handle_;
    }

    // Closes the handle if one is held.
    void reset();

private:
    FileSystem* owner_ = nullptr;
    NativeHandle handle_;
};

}  // namespace vellumtide
