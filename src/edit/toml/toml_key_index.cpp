// The index of entries by (table, decoded key): linear probing over a power-of-two slot array.
#include <cstring>

#include "edit/toml/toml_store.hpp"

namespace vellumtide::toml_detail {
namespace {

std::uint64_t mix(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return value;
}

// Reads the key eight bytes at a time; the tail is read in one partial word.
std::uint32_t hash_key(std::uint32_t table, std::string_view key) {
    std::uint64_t hash = mix(table + (std::uint64_t{key.size()} << 32));
    std::size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, key.data() + i, 8);
        hash = mix(hash ^ word) + 0x9e3779b97f4a7c15ULL;
    }
    if (i < key.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, key.data() + i, key.size() - i);
        hash = mix(hash ^ word);
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

std::uint32_t KeyIndex::find(const ChunkedVector<EntryNode>& entries, std::uint32_t table,
                             std::string_view key) const {
    if (slots_.empty()) return no_index;
    const std::uint32_t hash = hash_key(table, key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == no_index) return no_index;
        if (slot.hash != hash) continue;
        const EntryNode& entry = entries[slot.entry];
        if (entry.table == table && entry.key == key) return slot.entry;
    }
}

void KeyIndex::insert(const ChunkedVector<EntryNode>& entries, std::uint32_t entry) {
    // Keep the load at most 3/4 so that probes stay short.
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    const EntryNode& node = entries[entry];
    const std::uint32_t hash = hash_key(node.table, node.key);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].entry != no_index) i = (i + 1) & mask;
    slots_[i] = Slot{entry, hash};
    ++count_;
}

void KeyIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.entry == no_index) continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].entry != no_index) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

}  // namespace vellumtide::toml_detail
