// The open things of the Win32 layer: the guarded directory chain, a file open for reading, and
// the temporary file. Each owns its HANDLEs and closes them when it is destroyed.
#pragma once

#include <vector>

#include "transaction/file_system.hpp"
#include "windows/win32_handle.hpp"

namespace vellumtide {

// Every directory from the drive root (first) to the configuration directory (last), opened
// without delete sharing so that none of them can be moved or deleted meanwhile. Never empty.
class Win32DirectoryGuard final : public DirectoryGuard {
public:
    explicit Win32DirectoryGuard(std::vector<Win32Handle> chain) : chain_(std::move(chain)) {}

    [[nodiscard]] const std::vector<Win32Handle>& chain() const { return chain_; }
    [[nodiscard]] HANDLE innermost() const { return chain_.back().get(); }

private:
    std::vector<Win32Handle> chain_;
};

class Win32ReadingHandle final : public ReadingHandle {
public:
    explicit Win32ReadingHandle(Win32Handle handle) : handle_(std::move(handle)) {}
    [[nodiscard]] HANDLE get() const { return handle_.get(); }

private:
    Win32Handle handle_;
};

class Win32TemporaryFile final : public TemporaryFileHandle {
public:
    explicit Win32TemporaryFile(Win32Handle handle) : handle_(std::move(handle)) {}
    [[nodiscard]] HANDLE get() const { return handle_.get(); }

private:
    Win32Handle handle_;
};

// The layer's own objects behind the interface's references: only this layer makes them.
[[nodiscard]] inline const Win32DirectoryGuard& win32_of(const DirectoryGuard& guard) {
    return static_cast<const Win32DirectoryGuard&>(guard);
}
[[nodiscard]] inline HANDLE win32_of(const ReadingHandle& file) {
    return static_cast<const Win32ReadingHandle&>(file).get();
}
[[nodiscard]] inline HANDLE win32_of(const TemporaryFileHandle& file) {
    return static_cast<const Win32TemporaryFile&>(file).get();
}

}  // namespace vellumtide
