// Hostile input: deep nesting, huge strings and keys, truncations, NUL bytes, invalid UTF-8.
#include <gtest/gtest.h>

#include "edit/toml/toml_equality.hpp"
#include "edit/toml/toml_value.hpp"
#include "edit/toml/toml_value_listing.hpp"
#include "toml_tagged_json.hpp"
#include "toml_test_support.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

using testing_support::repeat;

// Drives the TOML parser with texts that are very deep, very large, cut short or malformed, and
// expects a correct document or an error each time. Parsed results are then walked, compared,
// listed or written as JSON, so those steps face the same sizes as the parser. The constant serves
// both as nesting depth and as the number of keys in one wide table. Some tests pass the storage
// of one document to the next parse; all reads of the first document must come before its storage
// is released.
constexpr std::size_t depth = 100000;

// Code that called itself once per level would risk running out of stack here. That covers
// destruction as well, which happens when the results go out of scope at the end of the test.
TEST(TomlRobustness, HundredThousandNestedArraysParseCompareAndDestroy) {
    const std::string text = "a = " + repeat("[", depth) + "1" + repeat("]", depth) + "\n";
    // Dropping the first four bytes, "a = ", leaves the bare value. It is parsed twice so that the
    // comparison works on two separate trees and cannot succeed by identity.
    const Result<TomlNewValue> a = parse_toml_value(text.substr(4));
    const Result<TomlNewValue> b = parse_toml_value(text.substr(4));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(toml_values_equal(a->parsed.value(), b->parsed.value()));
    TomlValue innermost = a->parsed.value();
    // Each array holds exactly one element, so taking the first element once per level ends at the
    // integer in the middle.
    for (std::size_t i = 0; i < depth; ++i) innermost = *innermost.elements().begin();
    EXPECT_EQ(innermost.as_integer(), 1);

    // Only the innermost number differs, so the comparison has to reach the bottom before it can
    // answer false.
    const std::string other = repeat("[", depth) + "2" + repeat("]", depth);
    const Result<TomlNewValue> c = parse_toml_value(other);
    ASSERT_TRUE(c);
    EXPECT_FALSE(toml_values_equal(a->parsed.value(), c->parsed.value()));
}

TEST(TomlRobustness, HundredThousandNestedInlineTablesParseListAndEncode) {
    const std::string text = "a = " + repeat("{b=", depth) + "1" + repeat("}", depth) + "\n";
    const TomlDocument document = test::parse_or_fail(text);
    // The listing holds the leaf value only; the tables on the way to it add no entries of their
    // own.
    EXPECT_EQ(toml_value_listing(document.root()).size(), 1u);
    // Each level costs six bytes, five to open it and one to close it, so the expected size is 5 +
    // 500000 + 30 + 100000 + 1 = 600036.
    const std::string json = toml_tagged_json(document);
    // {"a": then {"b": per level, the tagged integer, and the closing braces.
    EXPECT_EQ(json.size(), 5 + depth * 5 + 30 + depth + 1);
    // The same depth written as one dotted key: 100000 times "b." and a final "b" make a path of
    // depth + 1 parts.
    const std::string dotted = repeat("b.", depth) + "b = 1\n";
    const TomlDocument dotted_document = test::parse_or_fail(dotted);
    EXPECT_EQ(toml_value_listing(dotted_document.root()).size(), 1u);
    EXPECT_EQ(toml_value_listing(dotted_document.root())[0].key_path.size(), depth + 1);
    // Only the last t of the header is defined by it. The outermost one exists merely as a parent,
    // hence implicit.
    const TomlDocument header = test::parse_or_fail("[" + repeat("t.", depth) + "t]\nk = 1\n");
    EXPECT_TRUE(header.root().find("t").table().implicit());
}

// Running out of text is reported where the text ends, not at a bracket left open.
TEST(TomlRobustness, UnclosedDeepNestingIsRefusedAtTheEnd) {
    // The third opening starts three containers per repeat, an array, an inline table and an array
    // again, so it nests three times as deep as the first.
    for (const char* opening : {"[", "{a=", "[{a=["}) {
        const std::string text = "a = " + repeat(opening, depth);
        const auto document = parse_toml_document(text);
        ASSERT_FALSE(document) << opening;
        EXPECT_EQ(document.error().offset, text.size()) << opening;
    }
}

TEST(TomlRobustness, MegabyteStringsAndKeys) {
    const std::string plain(1 << 20, 'x');
    // Each repeat is eight bytes of source and decodes to three, so one MiB of source becomes
    // 393216 bytes of value.
    const std::string escaped = repeat("\\u00e9\\t", 1 << 17);
    // The quoted key and the last bare key differ only in the final y, so a lookup that stopped
    // short of the full length would mix them up.
    const std::string text = "\"" + plain + "\" = '" + plain + "'\nk = \"" + escaped + "\"\n" + plain + "y = 1\n";
    const TomlDocument document = test::parse_or_fail(text);
    EXPECT_EQ(document.root().find(plain).kind(), TomlItemKind::value);
    // The key range includes the two quotes around the key.
    EXPECT_EQ(document.root().find_entry(plain)->key_range().end - document.root().find_entry(plain)->key_range().start,
              plain.size() + 2);
    EXPECT_EQ(document.root().find("k").value().as_string(), repeat("\xC3\xA9\t", 1 << 17));
    EXPECT_EQ(document.root().find(plain + "y").value().as_integer(), 1);
    EXPECT_TRUE(test::refuses("k = \"" + plain));
}

TEST(TomlRobustness, HundredThousandKeysInOneTable) {
    std::string text = "[t]\n";
    for (std::size_t i = 0; i < depth; ++i) text += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    const TomlDocument document = test::parse_or_fail(text);
    const TomlTable table = document.root().find("t").table();
    EXPECT_EQ(table.size(), depth);
    EXPECT_EQ(table.find("k99999").value().as_integer(), 99999);
    EXPECT_EQ(table.find("k0").value().as_integer(), 0);
    // The text is still inside [t], so the added line repeats a key of that table, with nearly all
    // the others written in between.
    EXPECT_TRUE(test::refuses(text + "k500 = 1\n"));
}

// A text above 8 MiB has its node blocks prepared by a second thread; this one needs more
// nodes than are prepared for it (a dense array), so its later nodes lie in blocks of their own.
TEST(TomlRobustness, LargeTextReadsTheSameIntoWarmedAndReusedMemory) {
    std::string text;
    constexpr std::size_t tables = 60000;
    for (std::size_t i = 0; i < tables; ++i) {
        text += "[t" + std::to_string(i) + "]\nname = \"n" + std::to_string(i) + "\"\nport = " + std::to_string(i) +
                "\nlimits = { cpu = 0.5 }\n";
    }
    // No header follows, so dense belongs to the last table, t59999. It holds 3145728 ones and a
    // closing 2: 3145729 elements with the sum 3145730.
    text += "dense = [" + repeat("1,", 3u << 20) + "2]\n";
    // Guards the premise of the test: with a shorter text the second thread would not take part,
    // and the checks below would pass without covering it.
    ASSERT_GT(text.size(), std::size_t{8} << 20);

    TomlStorage storage;
    for (const char* round : {"fresh memory", "reused memory"}) {
        std::expected<TomlDocument, TomlSyntaxError> document = parse_toml_document(text, std::move(storage));
        ASSERT_TRUE(document) << round;
        // The first, middle and last table sample nodes made early and late in the parse.
        for (const std::size_t i : {std::size_t{0}, tables / 2, tables - 1}) {
            const TomlTable table = document->root().find("t" + std::to_string(i)).table();
            EXPECT_EQ(table.find("name").value().as_string(), "n" + std::to_string(i)) << round;
            EXPECT_EQ(table.find("port").value().as_integer(), static_cast<std::int64_t>(i)) << round;
        }
        const TomlValue dense = document->root().find("t" + std::to_string(tables - 1)).table().find("dense").value();
        EXPECT_EQ(dense.array_size(), (3u << 20) + 1) << round;
        std::int64_t sum = 0;
        for (const TomlValue element : dense.elements()) sum += element.as_integer();
        EXPECT_EQ(sum, (3 << 20) + 2) << round;
        // Hands the memory to the second round. This has to stay the last step, since it ends the
        // document that table and dense were read from.
        storage = std::move(*document).release_storage();
    }
}

TEST(TomlRobustness, EveryTruncationOfAValidDocumentEndsInAResultOrAnError) {
    const std::string text =
        "# config\r\ntitle = \"T\\u00e9st\"\n[server]\nhost.name = 'h' # c\nports = [ 80, 0x1BB,\n  # x\n]\n"
        "when = 1979-05-27T07:32:00.5-07:00\nlimits = { cpu = 1.5e3, mem = inf, tags = ['a', \"\"\"b\n\"\"\"], }\n"
        "[[servers.alpha]]\nip = '''10.0.0.1'''\n[servers.alpha.sub]\nok = true\n";
    ASSERT_TRUE(parse_toml_document(text));
    std::size_t accepted = 0;
    // Includes length 0 and the full text, so cuts fall inside escapes, numbers, dates, brackets
    // and multi-line quotes.
    for (std::size_t length = 0; length <= text.size(); ++length) {
        const auto document = parse_toml_document(std::string_view(text).substr(0, length));
        if (document) {
            ++accepted;
            (void)toml_tagged_json(*document);
        } else {
            // The offset is optional and must be present before the next line reads it. It may
            // equal length, which is the place of an error found at the end of the text.
            ASSERT_TRUE(document.error().offset) << length;
            EXPECT_LE(*document.error().offset, length);
        }
    }
    // The comment on the first line alone gives nine accepted cuts, lengths 0 to 8, so passing ten
    // takes longer cuts that parse as well.
    EXPECT_GT(accepted, 10u);
}

TEST(TomlRobustness, NulBytesAndInvalidUtf8DoNotCrash) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the bytes after a NUL. As a plain C string, "a = 1\0" would shrink to
    // the valid "a = 1".
    const std::string_view refused[] = {
        "a = \"x\0y\""sv, "a = 'x\0y'"sv, "\0 = 1"sv, "a = 1\0"sv, "[a\0]"sv, "a = [1,\0 2]"sv, "a = \"\"\"\0\"\"\""sv,
    };
    for (const std::string_view text : refused) EXPECT_FALSE(parse_toml_document(text)) << text.size();
    // The edit entry refuses invalid UTF-8 before parsing; the parser itself passes such bytes
    // through strings and comments unharmed.
    const std::string_view bytes = "a = \"\xFF\xC0\x80\" # \xFE\nb = '\xED\xA0\x80'\n";
    const auto document = parse_toml_document(bytes);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->root().find("a").value().as_string(), "\xFF\xC0\x80");
    // Outside strings and comments such a byte has no place: it is not a bare key character.
    EXPECT_FALSE(parse_toml_document("\xFF = 1"));
}

// A document parsed into the memory an ended one left holds only what its own text says.
TEST(TomlRobustness, StorageOfAnEndedDocumentIsFilledAgain) {
    const std::string first = "a = { x = [1, 2] }\n[t]\nk = \"\\u00e9\"\n";
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    // Decoded strings and escaped keys enough to fill several blocks of the string memory.
    for (int i = 0; i < 5000; ++i) many += "\"e\\u00e9" + std::to_string(i) + "\" = \"\\u00e9 " + std::to_string(i) + " in memory kept for another text\"\n";
    auto document = parse_toml_document(many);
    ASSERT_TRUE(document);
    TomlStorage storage = std::move(*document).release_storage();
    auto second = parse_toml_document(first, std::move(storage));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->root().size(), 2u);
    EXPECT_EQ(second->root().find("t").table().find("k").value().as_string(), "\xC3\xA9");
    // k1 and the next key stood in the first text only; finding either would mean that old nodes
    // or index entries survived the reuse.
    EXPECT_EQ(second->root().find("k1").kind(), TomlItemKind::none);
    // The literal is split because a hex escape takes every hex digit that follows, so the 0 would
    // otherwise join \xA9.
    EXPECT_EQ(second->root().find("e\xC3\xA9" "0").kind(), TomlItemKind::none);
    EXPECT_EQ(second->root().find("a").value().as_table().find("x").value().array_size(), 2u);
    // Parsed once more into the same memory, the long text reads as it did the first time.
    auto third = parse_toml_document(many, std::move(*second).release_storage());
    ASSERT_TRUE(third);
    // 5000 plain and 5000 escaped keys, all at the root.
    EXPECT_EQ(third->root().size(), 10000u);
    for (const int i : {0, 2500, 4999}) {
        const std::string decoded = "\xC3\xA9 " + std::to_string(i) + " in memory kept for another text";
        EXPECT_EQ(third->root().find("e\xC3\xA9" + std::to_string(i)).value().as_string(), decoded) << i;
    }
}

// Tables past the size where they get a key index of their own, grown several times: every
// key is found, and a key written again is refused wherever it first stood.
TEST(TomlRobustness, LargeTablesFindEveryKeyAndRefuseEachRepeat) {
    for (const int size : {17, 65, 3000}) {
        std::string text = "[t]\n";
        for (int i = 0; i < size; ++i) text += "key_" + std::to_string(i) + " = " + std::to_string(i) + "\n";
        const auto document = parse_toml_document(text);
        ASSERT_TRUE(document) << size;
        const TomlTable table = document->root().find("t").table();
        EXPECT_EQ(table.size(), static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i) {
            ASSERT_EQ(table.find("key_" + std::to_string(i)).value().as_integer(), i) << size;
        }
        // The first number not written, such as key_17 for size 17, shares its prefix with every
        // real key but must not be found.
        EXPECT_EQ(table.find("key_" + std::to_string(size)).kind(), TomlItemKind::none) << size;
        // The repeat is added after all other keys. For key_0 even the value is the same as
        // before, and it is still refused.
        for (const int repeated : {0, size / 2, size - 1}) {
            const std::string with_repeat = text + "key_" + std::to_string(repeated) + " = 0\n";
            EXPECT_FALSE(parse_toml_document(with_repeat)) << size;
        }
    }
}

}  // namespace
}  // namespace vellumtide
