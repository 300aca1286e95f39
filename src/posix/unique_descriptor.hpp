// An open file descriptor of the POSIX layer, closed exactly once by its owner.
#pragma once

#include <utility>

namespace vellumtide::posix {

// Keeps a descriptor number, with a negative value meaning none; a move leaves -1 in the source,
// so its later reset or destruction closes nothing.
class UniqueDescriptor {
public:
    UniqueDescriptor() = default;
    // A failed open's -1 may be passed in directly and gives an object that holds nothing.
    explicit UniqueDescriptor(int descriptor) : descriptor_(descriptor) {}
    UniqueDescriptor(UniqueDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
        // Without this test, a self-move would close the descriptor and end up holding -1.
        if (this != &other) {
            reset();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
    ~UniqueDescriptor() { reset(); }

    [[nodiscard]] bool held() const { return descriptor_ >= 0; }
    // Ownership stays here, so the caller must not close the number.
    [[nodiscard]] int get() const { return descriptor_; }
    void reset();

private:
    int descriptor_ = -1;
};

}  // namespace vellumtide::posix
