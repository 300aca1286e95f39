// The toml_decode tool as the conformance suite drives it: standard input to standard output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vellumtide {
namespace {

struct DecodeRun {
    bool succeeded;
    std::string output;
};

DecodeRun run_decoder(std::string_view input) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::filesystem::path in = dir / "vellumtide_toml_decode_in.toml";
    const std::filesystem::path out = dir / "vellumtide_toml_decode_out.json";
    std::ofstream(in, std::ios::binary) << input;
    std::string command = std::string("\"") + TOML_DECODE_PATH + "\" < \"" + in.string() + "\" > \"" +
                          out.string() + "\"";
#ifdef _WIN32
    // cmd.exe drops the first and the last quote of a line that holds more than two: one more pair
    // around the whole line keeps the quotes of each path.
    command = "\"" + command + "\"";
#endif
    const int status = std::system(command.c_str());
    std::ostringstream output;
    output << std::ifstream(out, std::ios::binary).rdbuf();
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return {status == 0, output.str()};
}

TEST(TomlDecodeTool, WritesTaggedJsonOrFailsWithStatusOne) {
    const DecodeRun valid = run_decoder("\xEF\xBB\xBF" "a = 1\n[t]\nb = [1.5, 'x']\nd = 1979-05-27 07:32z\n");
    EXPECT_TRUE(valid.succeeded);
    EXPECT_EQ(valid.output,
              "{\"a\":{\"type\":\"integer\",\"value\":\"1\"},\"t\":{\"b\":[{\"type\":\"float\",\"value\":\"1.5\"},"
              "{\"type\":\"string\",\"value\":\"x\"}],\"d\":{\"type\":\"datetime\",\"value\":\"1979-05-27T07:32:00Z\"}}}\n");
    EXPECT_FALSE(run_decoder("a = 1\na = 2\n").succeeded);
    EXPECT_FALSE(run_decoder("a = '\xC3'\n").succeeded);
    EXPECT_TRUE(run_decoder("").succeeded);
}

}  // namespace
}  // namespace vellumtide
