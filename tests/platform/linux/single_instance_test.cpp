#include "platform/single_instance.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using platform::InstanceMessage;

TEST(InstanceFrame, CarriesEveryByteOfTheArguments) {
    const std::vector<InstanceMessage> messages = {
        {"/home/u", {"/opt/CorvaneIX", "corvane://auth/callback#a=1|b"}},
        {"", {}},
        {"/a|b", {"", "x\ny", std::string("nul\0inside", 10), "\xff\xfe"}},
    };
    for (const auto& message : messages) {
        const auto frame = platform::encode_instance_message(message);
        EXPECT_EQ(platform::decode_instance_message(std::string_view(frame).substr(4)), message);
    }
}

TEST(InstanceFrame, RefusesDamagedFrames) {
    const auto frame = platform::encode_instance_message({"/home/u", {"/opt/CorvaneIX", "corvane://x"}});
    const std::string_view body = std::string_view(frame).substr(4);
    EXPECT_FALSE(platform::decode_instance_message(body.substr(0, body.size() - 1)));
    EXPECT_FALSE(platform::decode_instance_message(std::string(body) + "x"));
    EXPECT_FALSE(platform::decode_instance_message(""));
    EXPECT_FALSE(platform::decode_instance_message(std::string("\xff\xff\xff\xff", 4)));
}

}  // namespace
}  // namespace corvane
