// Finding entries by decoded key: a walk of the entry list for small tables, linear probing
// over a power-of-two slot array of the table's own for the others, each key starting at the
// slot of its hash's top bits.
#include <bit>
#include <cstring>
#include <utility>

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
std::uint32_t hash_key(std::string_view key) {
    std::uint64_t hash = mix(key.size());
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

std::uint32_t KeyIndex::find(const TomlStore& store, std::string_view key) const {
    const std::uint32_t hash = hash_key(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == no_index) {
            last_miss_ = Miss{.pending = true, .key = key.data(), .size = key.size(), .hash = hash, .slot = i};
            return no_index;
        }
        if (slot.hash == hash && store.key_of(slot.entry) == key) return slot.entry;
    }
}

void KeyIndex::insert(const TomlStore& store, std::uint32_t entry) {
    const std::string_view key = store.key_of(entry);
    const Miss miss = std::exchange(last_miss_, Miss{});
    const bool missed = miss.pending && miss.key == key.data() && miss.size == key.size();
    const Slot slot{entry, missed ? miss.hash : hash_key(key)};
    ++count_;
    // Keep the load at most 1/2: most lookups are for keys not yet defined, and those probe
    // until an empty slot.
    if (count_ * 2 > slots_.size()) {
        grow();
    } else if (missed && slots_[miss.slot].entry == no_index) {
        slots_[miss.slot] = slot;
        return;
    }
    place(slot);
}

void KeyIndex::place(Slot slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(slot.hash);
    while (slots_[i].entry != no_index) i = (i + 1) & mask;
    slots_[i] = slot;
}

// The slots lie in the order of their hashes' top bits, so the old slots, read front to back,
// fill the new array front to back too: the refill streams through memory.
void KeyIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t size = old.empty() ? 4 * largest_listed_table : old.size() * 2;
    slots_.assign(size, Slot{});
    home_shift_ = static_cast<unsigned>(std::countl_zero(static_cast<std::uint32_t>(size - 1)));
    for (const Slot& slot : old) {
        if (slot.entry != no_index) place(slot);
    }
}

std::size_t DecodedKeys::slot_of(std::uint32_t entry) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = mix(entry) & mask;
    while (slots_[i].entry != no_index && slots_[i].entry != entry) i = (i + 1) & mask;
    return i;
}

void DecodedKeys::add(std::uint32_t entry, std::string_view key) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = slots_[slot_of(entry)];
    if (slot.entry == entry) return;
    slot = Slot{entry, static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(key.size())};
    text_.append(key);
    ++count_;
}

std::string_view DecodedKeys::find(std::uint32_t entry) const {
    const Slot& slot = slots_[slot_of(entry)];
    return std::string_view(text_).substr(slot.offset, slot.size);
}

void DecodedKeys::clear() {
    text_.clear();
    slots_.clear();
    count_ = 0;
}

void DecodedKeys::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    for (const Slot& slot : old) {
        if (slot.entry != no_index) slots_[slot_of(slot.entry)] = slot;
    }
}

std::uint32_t TomlStore::search_entry(const TableNode& node, std::string_view key) const {
    if (node.key_index != no_index) return key_indices[node.key_index].find(*this, key);
    // The first byte is compared before the rest, as most keys of a table differ there.
    for (std::uint32_t entry = node.first_entry; entry != no_index; entry = entries[entry].next) {
        const std::string_view listed = key_of(entry);
        if (listed.size() == key.size() && (key.empty() || listed[0] == key[0]) && listed == key) return entry;
    }
    return no_index;
}

void TomlStore::clear() {
    source = {};
    tables.clear();
    entries.clear();
    values.clear();
    arrays_of_tables.clear();
    datetimes.clear();
    strings.clear();
    decoded_strings.clear();
    decoded_keys.clear();
    key_indices.clear();
}

void TomlStore::index_entry(std::uint32_t table, std::uint32_t entry) {
    TableNode& node = tables[table];
    if (node.key_index != no_index) {
        key_indices[node.key_index].insert(*this, entry);
        return;
    }
    if (node.size <= largest_listed_table) return;
    // The table outgrew its list: index all of its entries from now on.
    node.key_index = static_cast<std::uint32_t>(key_indices.size());
    KeyIndex& index = key_indices.emplace_back();
    for (std::uint32_t listed = node.first_entry; listed != no_index; listed = entries[listed].next) {
        index.insert(*this, listed);
    }
}

}  // namespace vellumtide::toml_detail
