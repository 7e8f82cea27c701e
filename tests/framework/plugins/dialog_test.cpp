#include "framework/plugins/dialog/dialog.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(DialogOpen, ReadsThePagesOptionsAndAnswersInItsShape) {
    const auto options =
        fw::plugins::parse_open_options(Json::parse(R"({"options":{"directory":true,"multiple":true,
        "defaultPath":"/home/u/configs","title":"Pick","filters":[{"name":"Audio","extensions":["wav","mp3"]},{"x":1}]}})"));
    EXPECT_TRUE(options.directory);
    EXPECT_TRUE(options.multiple);
    EXPECT_EQ(options.default_path, "/home/u/configs");
    EXPECT_EQ(options.title, "Pick");
    ASSERT_EQ(options.filters.size(), 2u);
    EXPECT_EQ(options.filters[0].name, "Audio");
    EXPECT_EQ(options.filters[0].extensions, (std::vector<std::string>{"wav", "mp3"}));

    const auto plain =
        fw::plugins::parse_open_options(Json::parse(R"({"options":{"directory":"yes","defaultPath":3}})"));
    EXPECT_FALSE(plain.directory);
    EXPECT_FALSE(plain.default_path);
    EXPECT_FALSE(fw::plugins::parse_open_options(Json(nullptr)).multiple);

    EXPECT_EQ(fw::plugins::open_dialog_answer(std::nullopt, false), Json(nullptr));
    EXPECT_EQ(fw::plugins::open_dialog_answer(std::vector<std::string>{"/a", "/b"}, true),
              Json({"/a", "/b"}));
    EXPECT_EQ(fw::plugins::open_dialog_answer(std::vector<std::string>{"/a"}, false), Json("/a"));
}

}  // namespace
}  // namespace corvane
