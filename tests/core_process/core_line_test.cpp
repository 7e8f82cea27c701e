#include <gtest/gtest.h>

#include "src/core_process/core_process.hpp"

namespace corvane {
namespace {

std::vector<std::string> ring(CoreProcess& core) {
    return core.output_lines.with(
        [](auto& ring) { return std::vector<std::string>(ring.value.begin(), ring.value.end()); });
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::optional<std::string> stored;
};

TEST(PushCoreLine, CleansOrDropsEachLine) {
    const std::vector<LineCase> cases = {
        {"colours and padding", "\x1b[32mINFO\x1b[0m  started   \n", "INFO  started"},
        {"only a reset", "\x1b[0m", std::nullopt},
        {"only spaces", "     ", std::nullopt},
        {"empty", "", std::nullopt},
        {"spaces before a reset", "  \x1b[0m", std::nullopt},
        {"unicode space before a reset", "\xe3\x80\x80\x1b[0m", std::nullopt},
        {"unterminated CSI", "abc\x1b[12", "abc"},
        {"ESC without bracket", "a\x1b(b", "a\x1b(b"},
        {"ESC then CSI", "\x1b\x1b[1mx", "\x1bx"},
        {"ESC at the end", "x\x1b", "x\x1b"},
        {"CSI with parameters", "a\x1b[1;31;48;5;200mb", "ab"},
        {"leading spaces kept", "  indented", "  indented"},
        {"CR LF", "ok\r\n", "ok"},
        {"space before a final reset kept", "abc  \x1b[0m", "abc  "},
        {"trailing unicode white space", "x\xc2\xa0\xe3\x80\x80\xe2\x80\xa8\xc2\x85\xe2\x80\x8a", "x"},
        {"zero width space is not white space", "x\xe2\x80\x8b", "x\xe2\x80\x8b"},
        {"invalid byte", "a\xff\x62", "a\xef\xbf\xbd\x62"},
        {"truncated sequence is one replacement", "\xe2\x82x", "\xef\xbf\xbdx"},
        {"surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"overlong", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"invalid before trailing spaces", "x\xff  ", "x\xef\xbf\xbd"},
        {"valid four-byte character", "\xf0\x9f\x98\x80 ok", "\xf0\x9f\x98\x80 ok"},
    };
    for (const auto& c : cases) {
        CoreProcess core;
        push_core_line(core, c.bytes);
        auto lines = ring(core);
        if (c.stored) {
            EXPECT_EQ(lines, std::vector<std::string>{*c.stored}) << c.name;
        } else {
            EXPECT_TRUE(lines.empty()) << c.name;
        }
    }
}

TEST(PushCoreLine, KeepsTheLastThirtyLines) {
    CoreProcess core;
    for (int i = 1; i <= 31; ++i) {
        push_core_line(core, "line " + std::to_string(i));
        push_core_line(core, "   ");
    }
    auto lines = ring(core);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 31");
}

TEST(CoreExitStatus, AnswersNullOrTheExactRecord) {
    CoreProcess core;
    EXPECT_EQ(core_exit_status(core).dump(), "null");

    core.last_exit.with([](auto& exit) {
        exit.value = CoreExitRecord{7, {"a", "say \"hi\"", "\x1bx", "\xc3\xbc", "<b>boom</b> & co"}};
    });
    EXPECT_EQ(core_exit_status(core).dump(), R"({"code":7,"output":["a","say \"hi\"","\u001bx",")"
                                             "\xc3\xbc"
                                             R"(","<b>boom</b> & co"]})");

    core.last_exit.with([](auto& exit) { exit.value = CoreExitRecord{std::nullopt, {}}; });
    EXPECT_EQ(core_exit_status(core).dump(), R"({"code":null,"output":[]})");
}

}  // namespace
}  // namespace corvane
