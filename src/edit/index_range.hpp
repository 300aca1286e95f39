// Forward iteration over nodes of a flat, index-addressed store, shared by the document models.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace vellumtide {

// `step.read(owner, index)` builds the node at `index`; `step.next(owner, index)` gives the
// index of the node after it. A step is usually empty; one that carries state (which kind of
// node the run is made of) is copied into each iterator.
template <class Owner, class Step>
class IndexIterator {
public:
    using value_type = decltype(std::declval<const Step&>().read(std::declval<const Owner*>(), std::uint32_t{}));
    using difference_type = std::ptrdiff_t;

    IndexIterator() = default;
    IndexIterator(const Owner* owner, std::uint32_t index, Step step = {})
        : owner_(owner), index_(index), step_(step) {}

    value_type operator*() const { return step_.read(owner_, index_); }
    IndexIterator& operator++() {
        index_ = step_.next(owner_, index_);
        return *this;
    }
    IndexIterator operator++(int) {
        IndexIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.index_ == b.index_; }

private:
    const Owner* owner_ = nullptr;
    std::uint32_t index_ = 0;
    [[no_unique_address]] Step step_{};
};

// The nodes from index `first` up to (not including) index `last`, visited by `Step`.
template <class Owner, class Step>
class IndexRange {
public:
    using iterator = IndexIterator<Owner, Step>;

    IndexRange(const Owner* owner, std::uint32_t first, std::uint32_t last, Step step = {})
        : owner_(owner), first_(first), last_(last), step_(step) {}

    [[nodiscard]] iterator begin() const { return {owner_, first_, step_}; }
    [[nodiscard]] iterator end() const { return {owner_, last_, step_}; }
    [[nodiscard]] bool empty() const { return first_ == last_; }

private:
    const Owner* owner_;
    std::uint32_t first_;
    std::uint32_t last_;
    [[no_unique_address]] Step step_;
};

}  // namespace vellumtide
