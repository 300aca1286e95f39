// The document parser: lines, headers, key/value pairs and the nesting of arrays and inline
// tables, in one pass with an explicit stack (no recursion, so any depth is safe).
#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "edit/toml/toml_document.hpp"
#include "edit/toml/toml_scalar.hpp"
#include "edit/toml/toml_store.hpp"
#include "edit/toml/toml_string.hpp"
#include "edit/toml/toml_tables.hpp"

namespace vellumtide {
namespace {

using namespace toml_detail;

// Where the next value goes: into an entry, or at the end of an array.
struct ValueSlot {
    enum class Kind : std::uint8_t { entry, array } kind;
    std::uint32_t index;
};

// An array or inline table whose closing bracket has not been read yet. Sixteen bytes, so that
// the depth of the stack, asked after every value, is told by a shift rather than a division.
struct alignas(16) OpenContainer {
    std::uint32_t value;
    std::uint32_t table;                     // no_index for arrays
    std::uint32_t last_element = no_index;  // of an array
};

class Parser {
public:
    explicit Parser(TomlStore& store) : store_(store), text_(store.text()), tables_(store) {}

    Scan<void> parse() {
        tables_.new_table(TableOrigin::root);
        std::uint32_t current_table = 0;
        while (true) {
            skip_blanks();
            if (pos_ >= text_.size()) return {};
            const char c = text_[pos_];
            if (c == '[') {
                const Scan<std::uint32_t> table = parse_header();
                if (!table) return std::unexpected(table.error());
                current_table = *table;
            } else if (c != '#' && c != '\n' && c != '\r') {
                const Scan<void> pair = parse_key_value(current_table);
                if (!pair) return pair;
            }
            const Scan<void> line_end = finish_line();
            if (!line_end) return line_end;
        }
    }

private:
    void skip_blanks() { pos_ = toml_detail::skip_blanks(text_, pos_); }

    // From "#" to the line end (not consumed); control characters other than tab are refused.
    Scan<void> skip_comment() {
        ++pos_;
        // Eight bytes at a time while none of them is a control character.
        while (pos_ + 8 <= text_.size()) {
            const std::uint64_t stops = control_bytes(byte_words::load(text_.data() + pos_));
            if (stops != 0) {
                pos_ += byte_words::first_flagged(stops);
                break;
            }
            pos_ += 8;
        }
        for (; pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (!is_forbidden_control(c)) continue;
            if (c == '\n' || (c == '\r' && char_at(text_, pos_ + 1) == '\n')) return {};
            return refuse_at(pos_);
        }
        return {};
    }

    // Blanks, an optional comment, then a line end or the end of the text.
    Scan<void> finish_line() {
        // Most lines end right after their value.
        if (char_at(text_, pos_) == '\n') {
            ++pos_;
            return {};
        }
        skip_blanks();
        if (char_at(text_, pos_) == '#') {
            const Scan<void> comment = skip_comment();
            if (!comment) return comment;
        }
        if (pos_ >= text_.size()) return {};
        if (text_[pos_] == '\n') {
            ++pos_;
            return {};
        }
        if (text_[pos_] == '\r' && char_at(text_, pos_ + 1) == '\n') {
            pos_ += 2;
            return {};
        }
        return refuse_at(pos_);
    }

    // Blanks, comments and line ends between the parts of arrays and inline tables.
    Scan<void> skip_blanks_comments_and_lines() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (is_blank(c) || c == '\n') {
                ++pos_;
            } else if (c == '\r' && char_at(text_, pos_ + 1) == '\n') {
                pos_ += 2;
            } else if (c == '#') {
                const Scan<void> comment = skip_comment();
                if (!comment) return comment;
            } else {
                break;
            }
        }
        return {};
    }

    // A simple or dotted key at `pos_`, with blanks around the dots; leaves blanks after it read.
    Scan<void> parse_key() {
        if (read_bare_dotted_key()) return {};
        segments_.clear();
        key_buffer_.clear();
        bool decoded = false;
        while (true) {
            const Scan<void> segment = parse_simple_key();
            if (!segment) return segment;
            decoded |= segments_.back().form == KeyText::decoded;
            skip_blanks();
            if (char_at(text_, pos_) != '.') break;
            ++pos_;
            skip_blanks();
        }
        // Keys decoded into the buffer are viewed only now, as the buffer may have grown meanwhile.
        if (!decoded) return {};
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            if (segments_[i].form != KeyText::decoded) continue;
            const std::size_t start = segments_[i].scratch_start;
            const std::size_t end = i + 1 < segments_.size() ? segments_[i + 1].scratch_start : key_buffer_.size();
            segments_[i].key = std::string_view(key_buffer_).substr(start, end - start);
        }
        return {};
    }

    // A key of bare parts joined by dots without blanks, the common form of headers and dotted
    // keys, read in one pass; blanks after it are skipped. False when the key is written
    // otherwise, and nothing was read.
    bool read_bare_dotted_key() {
        segments_.clear();
        std::size_t start = pos_;
        while (true) {
            const std::size_t end = skip_bare_key(text_, start);
            if (end == start) return false;
            segments_.push_back(KeySegment{.key = slice(text_, start, end),
                                           .start = static_cast<std::uint32_t>(start),
                                           .end = static_cast<std::uint32_t>(end)});
            if (char_at(text_, end) != '.') {
                const std::size_t after = toml_detail::skip_blanks(text_, end);
                if (char_at(text_, after) == '.') return false;
                pos_ = after;
                return true;
            }
            start = end + 1;
        }
    }

    Scan<void> parse_simple_key() {
        const std::size_t start = pos_;
        const char c = char_at(text_, pos_);
        KeySegment segment{.start = static_cast<std::uint32_t>(start),
                           .scratch_start = static_cast<std::uint32_t>(key_buffer_.size())};
        if (c == '"' || c == '\'') {
            const Scan<StringScan> scanned = scan_toml_string(text_, pos_, MultiLineStrings::refused, key_buffer_);
            if (!scanned) return std::unexpected(scanned.error());
            pos_ = scanned->end;
            switch (scanned->decoded_in) {
                case DecodedIn::source:
                    segment.key = scanned->source;
                    segment.form = KeyText::quoted;
                    break;
                case DecodedIn::buffer:
                    segment.form = KeyText::decoded;
                    break;
            }
        } else {
            pos_ = skip_bare_key(text_, pos_);
            if (pos_ == start) return refuse_at(start);
            segment.key = slice(text_, start, pos_);
        }
        segment.end = static_cast<std::uint32_t>(pos_);
        segments_.push_back(segment);
        return {};
    }

    // A bare key followed by " = ", the common form, read in one step into `bare_key_`; blanks
    // after it are skipped. False when the key is written otherwise, and nothing was read.
    bool read_bare_key_and_equals() {
        const std::size_t end = skip_bare_key(text_, pos_);
        if (end == pos_ || end + 3 > text_.size() || text_[end] != ' ' || text_[end + 1] != '=' ||
            text_[end + 2] != ' ') {
            return false;
        }
        bare_key_ = KeySegment{.key = slice(text_, pos_, end),
                               .start = static_cast<std::uint32_t>(pos_),
                               .end = static_cast<std::uint32_t>(end)};
        pos_ = end + 3;
        skip_blanks();
        return true;
    }

    // [table] or [[array of tables]]; returns the table that the following entries go into.
    Scan<std::uint32_t> parse_header() {
        const std::size_t start = pos_;
        const bool array = char_at(text_, pos_ + 1) == '[';
        pos_ += array ? 2 : 1;
        skip_blanks();
        const Scan<void> key = parse_key();
        if (!key) return std::unexpected(key.error());
        if (char_at(text_, pos_) != ']') return refuse_at(pos_);
        ++pos_;
        if (array) {
            if (char_at(text_, pos_) != ']') return refuse_at(pos_);
            ++pos_;
        }
        const HeaderSpan header{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(pos_)};
        return array ? tables_.append_array_table(segments_, header) : tables_.define_table(segments_, header);
    }

    // key = and everything up to the value: the entry that will hold the value.
    Scan<std::uint32_t> parse_key_head(std::uint32_t table) {
        const std::size_t start = pos_;
        if (read_bare_key_and_equals()) return tables_.define_key(table, std::span(&bare_key_, 1), start);
        const Scan<void> key = parse_key();
        if (!key) return std::unexpected(key.error());
        if (char_at(text_, pos_) != '=') return refuse_at(pos_);
        ++pos_;
        skip_blanks();
        return tables_.define_key(table, segments_, start);
    }

    Scan<void> parse_key_value(std::uint32_t table) {
        const Scan<std::uint32_t> entry = parse_key_head(table);
        if (!entry) return std::unexpected(entry.error());
        return parse_value(ValueSlot{ValueSlot::Kind::entry, *entry});
    }

    void place(ValueSlot slot, std::uint32_t value) {
        switch (slot.kind) {
            case ValueSlot::Kind::entry:
                // The entry was made naming the next value node, which `value` is.
                return;
            case ValueSlot::Kind::array: {
                // An array slot always belongs to the innermost open container: a value is
                // placed before the container it opens is pushed.
                OpenContainer& container = open_.back();
                ArrayElements& elements = store_.values[slot.index].array;
                if (elements.size == 0) {
                    elements.first = value;
                } else {
                    store_.values[container.last_element].next = value;
                }
                container.last_element = value;
                ++elements.size;
                return;
            }
        }
    }

    std::uint32_t open_container(ValueSlot slot, TomlValueKind kind) {
        ValueNode node = blank_value_node(kind);
        node.has_range = true;
        node.start = static_cast<std::uint32_t>(pos_);
        if (kind == TomlValueKind::array) {
            node.array = ArrayElements{no_index, 0};
        } else {
            node.table = tables_.new_table(TableOrigin::inline_literal);
        }
        const std::uint32_t value = store_.values.push(node);
        place(slot, value);
        open_.push_back(OpenContainer{value, kind == TomlValueKind::array ? no_index : node.table, no_index});
        ++pos_;
        return value;
    }

    void close_container() {
        ++pos_;
        const OpenContainer container = open_.back();
        open_.pop_back();
        ValueNode& node = store_.values[container.value];
        node.end = static_cast<std::uint32_t>(pos_);
        if (container.table != no_index) {
            TableNode& table = store_.tables[container.table];
            table.has_range = true;
            table.start = node.start;
            table.end = node.end;
        }
    }

    Scan<void> place_scalar(ValueSlot slot) {
        // The scanner fills the node where it stays: a node made aside and copied would be read
        // back whole right after its fields were written one by one, which stalls the copy.
        const std::uint32_t value = store_.values.push(blank_value_node(TomlValueKind::boolean));
        ValueNode& node = store_.values[value];
        const Scan<std::size_t> end = scan_toml_scalar(text_, pos_, store_, value_buffer_, node);
        if (!end) return std::unexpected(end.error());
        node.has_range = true;
        node.start = static_cast<std::uint32_t>(pos_);
        node.end = static_cast<std::uint32_t>(*end);
        pos_ = *end;
        place(slot, value);
        return {};
    }

    // One value at `pos_` into `slot`, with all the arrays and inline tables nested in it.
    Scan<void> parse_value(ValueSlot slot) {
        const std::size_t depth = open_.size();
        while (true) {
            // A value is expected here.
            const char c = char_at(text_, pos_);
            if (pos_ < text_.size() && c == '[') {
                const std::uint32_t array = open_container(slot, TomlValueKind::array);
                const Scan<void> blank = skip_blanks_comments_and_lines();
                if (!blank) return blank;
                if (char_at(text_, pos_) != ']') {
                    slot = ValueSlot{ValueSlot::Kind::array, array};
                    continue;
                }
                close_container();
            } else if (pos_ < text_.size() && c == '{') {
                open_container(slot, TomlValueKind::inline_table);
                const Scan<void> blank = skip_blanks_comments_and_lines();
                if (!blank) return blank;
                if (char_at(text_, pos_) != '}') {
                    const Scan<std::uint32_t> entry = parse_key_head(open_.back().table);
                    if (!entry) return std::unexpected(entry.error());
                    slot = ValueSlot{ValueSlot::Kind::entry, *entry};
                    continue;
                }
                close_container();
            } else {
                const Scan<void> scalar = place_scalar(slot);
                if (!scalar) return scalar;
            }
            // A value is complete: close the containers it completes, until one wants more.
            const Scan<std::optional<ValueSlot>> next = after_value(depth);
            if (!next) return std::unexpected(next.error());
            if (!*next) return {};
            slot = **next;
        }
    }

    // After a value inside the open containers above `depth`: reads separators and closing
    // brackets; returns the slot of the next value, or none when the outermost value is done.
    Scan<std::optional<ValueSlot>> after_value(std::size_t depth) {
        while (open_.size() > depth) {
            const Scan<void> blank = skip_blanks_comments_and_lines();
            if (!blank) return std::unexpected(blank.error());
            const OpenContainer container = open_.back();
            const char closing = container.table == no_index ? ']' : '}';
            const char c = char_at(text_, pos_);
            if (pos_ < text_.size() && c == ',') {
                ++pos_;
                const Scan<void> more = skip_blanks_comments_and_lines();
                if (!more) return std::unexpected(more.error());
                if (char_at(text_, pos_) != closing || pos_ >= text_.size()) return next_slot(container);
            } else if (pos_ >= text_.size() || c != closing) {
                return refuse_at(pos_);
            }
            close_container();
        }
        return std::optional<ValueSlot>();
    }

    Scan<std::optional<ValueSlot>> next_slot(const OpenContainer& container) {
        if (container.table == no_index) return std::optional<ValueSlot>(ValueSlot{ValueSlot::Kind::array, container.value});
        const Scan<std::uint32_t> entry = parse_key_head(container.table);
        if (!entry) return std::unexpected(entry.error());
        return std::optional<ValueSlot>(ValueSlot{ValueSlot::Kind::entry, *entry});
    }

    TomlStore& store_;
    std::string_view text_;
    TableBuilder tables_;
    std::size_t pos_ = 0;
    std::vector<KeySegment> segments_;
    KeySegment bare_key_;
    std::string key_buffer_;
    std::string value_buffer_;
    std::vector<OpenContainer> open_;
};

// Below this size the parse is too short for a second thread to pay: from half a megabyte on,
// faulting in one slab ahead takes less time than the parse, and starting the thread far less.
// The nodes of a dense configuration take about 2.5 bytes per byte of its text.
constexpr std::size_t smallest_warmed_text = std::size_t{512} << 10;
constexpr std::size_t expected_node_bytes_per_text_byte = 3;

}  // namespace

std::expected<TomlDocument, TomlSyntaxError> parse_toml_document(std::string_view text) {
    return parse_toml_document(text, TomlStorage());
}

std::expected<TomlDocument, TomlSyntaxError> parse_toml_document(std::string_view text, TomlStorage storage) {
    // Offsets are kept in 32 bits; a larger text is refused as a whole.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return std::unexpected(TomlSyntaxError{});
    std::unique_ptr<TomlStore> store = StorageAccess::take(storage);
    if (!store) store = std::make_unique<TomlStore>();
    store->source = text;
    // A large text read into fresh memory has its node blocks faulted in ahead by a second thread.
    if (text.size() >= smallest_warmed_text && store->entries.block_count() == 0) {
        store->slabs.start_warming(text.size() * expected_node_bytes_per_text_byte);
    }
    Parser parser(*store);
    const Scan<void> parsed = parser.parse();
    store->slabs.stop_warming();
    if (!parsed) return std::unexpected(TomlSyntaxError{parsed.error()});
    return TomlDocument(std::move(store));
}

}  // namespace vellumtide
