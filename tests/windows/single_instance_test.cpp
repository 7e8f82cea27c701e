/*
 * Checks how a second start hands its working directory and arguments to the instance already
 * running. The payload tests turn messages into bytes and back without any process or window. The
 * instance tests work under a fresh id and reach the owner through probe processes, a direct
 * window message or a forward call. What arrives lands in an Inbox, which is polled with a time
 * limit.
 */
#include "platform/single_instance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "platform/windows/instance_payload.hpp"
#include "platform/windows/win.hpp"
#include "tests/windows/support.hpp"

namespace corvane::platform {
namespace {

// What the first instance was handed, in order.
struct Inbox {
    std::mutex mutex;
    std::vector<InstanceMessage> messages;
    // The returned function points back to this Inbox, so the Inbox must outlive the instance that
    // holds it. The tests declare the inbox first, so it is destroyed last.
    std::function<void(InstanceMessage)> sink() {
        return [this](InstanceMessage message) {
            std::lock_guard lock(mutex);
            messages.push_back(std::move(message));
        };
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
};

std::unique_ptr<FirstInstance> claim(const std::string& id, Inbox& inbox) {
    auto place = instance_place(id);
    EXPECT_TRUE(place);
    // A claim can fail with an error, or succeed with a null pointer when the name is taken.
    // Callers get null in both cases, but only the error fails the test here.
    auto claimed = claim_first_instance(*place, inbox.sink());
    EXPECT_TRUE(claimed) << claimed.error();
    return claimed ? std::move(*claimed) : nullptr;
}

TEST(InstancePayload, PlainTextUnlessAnArgumentHoldsABar) {
    const InstanceMessage plain{R"(C:\Users\u)",
                                {R"(C:\Program Files\CorvaneIX.exe)", "corvane://auth/callback?code=1#x"}};
    EXPECT_EQ(
        instance_payload(plain),
        std::string(R"(C:\Users\u|C:\Program Files\CorvaneIX.exe|corvane://auth/callback?code=1#x)") + '\0');
    EXPECT_EQ(instance_payload({"C:\\", {}}), std::string("C:\\") + '\0');

    // The third and fourth messages hold a bar, which the text form would read as a separator. The
    // last has an empty directory, so its text starts with the bar and not with a NUL.
    const std::vector<InstanceMessage> messages = {
        plain,
        {R"(C:\)", {}},
        {R"(C:\a)", {R"(C:\app.exe)", "corvane://auth/callback#state=a|b"}},
        {R"(C:\odd|dir)", {"x", "", "|"}},
        {"", {"\xc3\xa4"}},
    };
    for (const auto& message : messages) {
        const auto payload = instance_payload(message);
        // A leading NUL marks the other form. The comparison works both ways: the NUL must be
        // there with a bar and absent without one.
        EXPECT_EQ(payload.front() == '\0', message.cwd.find('|') != std::string::npos ||
                                               std::ranges::any_of(message.args, [](const std::string& arg) {
                                                   return arg.find('|') != std::string::npos;
                                               }));
        EXPECT_EQ(read_instance_payload(payload), message);
    }
}

TEST(InstancePayload, ReadsTheTextFormUpToItsNul) {
    // The length 31 covers 27 characters of text, the NUL and "jun", so the reader has to stop at
    // the NUL, not at the end of the data.
    EXPECT_EQ(read_instance_payload(std::string("C:\\w|C:\\app.exe|corvane://x\0junk", 31)),
              (InstanceMessage{"C:\\w", {"C:\\app.exe", "corvane://x"}}));
    EXPECT_EQ(read_instance_payload("C:\\w|C:\\app.exe"), (InstanceMessage{"C:\\w", {"C:\\app.exe"}}));
    EXPECT_EQ(read_instance_payload(std::string("\0", 1)), (InstanceMessage{"", {}}));
    EXPECT_FALSE(read_instance_payload(std::string("\0\0\0\x09garbage!!", 13)));
}

TEST(SingleInstance, SecondStartHandsOverItsArgumentsAndEndsWithZero) {
    const auto id = test::unique_name("app.corvaneix.test.");
    Inbox inbox;
    auto first = claim(id, inbox);
    ASSERT_TRUE(first);
    test::ScopedEnv env("TEST_INSTANCE_ID", id);
    const auto probe = test::beside_tests(L"windows_instance_probe.exe");
    const std::vector<std::vector<std::string>> starts = {
        {"corvane://auth/callback?code=abc#fragment"},
        {},
        {"corvane://auth/callback#a=1|b=2", "two words"},
    };
    for (const auto& args : starts) {
        auto spawned = process::spawn(probe, args);
        ASSERT_TRUE(spawned) << spawned.error();
        // Collecting runs until the probe's channel ends, so one probe is done before the next
        // starts and the inbox can be compared with starts in order.
        auto run = test::collect(std::move(spawned->events));
        ASSERT_TRUE(run.end);
        EXPECT_EQ(run.end->code, 0) << (run.lines.empty() ? "" : run.lines.front());
    }
    ASSERT_TRUE(test::wait_until([&] { return inbox.size() == starts.size(); }));
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const auto& got = inbox.messages[i];
        ASSERT_FALSE(got.args.empty());
        EXPECT_TRUE(got.args[0].ends_with("windows_instance_probe.exe")) << got.args[0];
        // Index 0 is the probe's own path. For the empty start this compares two empty lists.
        EXPECT_EQ(std::vector<std::string>(got.args.begin() + 1, got.args.end()), starts[i]);
        EXPECT_FALSE(got.cwd.empty());
    }
}

TEST(SingleInstance, TheMutexDecidesWhoIsFirst) {
    const auto id = test::unique_name("app.corvaneix.test.");
    Inbox inbox;
    auto first = claim(id, inbox);
    ASSERT_TRUE(first);
    auto place = instance_place(id);
    auto second = claim_first_instance(*place, inbox.sink());
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second) << "the name is taken while the first instance lives";
    first.reset();
    auto again = claim_first_instance(*place, inbox.sink());
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again) << "gone with the first instance";
}

TEST(SingleInstance, TheWindowTakesOnlyItsOwnTag) {
    const auto id = test::unique_name("app.corvaneix.test.");
    Inbox inbox;
    auto first = claim(id, inbox);
    HWND window = ::FindWindowW(win::widen(id + "-sic").c_str(), win::widen(id + "-siw").c_str());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

    // SendMessageW returns only after the window has handled the message, so copy stays valid
    // meanwhile and the result is the window's own answer.
    auto send = [&](ULONG_PTR tag, const std::string& data) {
        COPYDATASTRUCT copy{tag, static_cast<DWORD>(data.size()), const_cast<char*>(data.data())};
        return ::SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    };
    const std::string text = std::string(R"(C:\w|C:\CorvaneIX.exe|corvane://auth/callback)") + '\0';
    EXPECT_FALSE(send(1541, text));
    EXPECT_FALSE(send(0, text));
    EXPECT_TRUE(send(kInstanceDataTag, text));
    EXPECT_FALSE(send(kInstanceDataTag, std::string(kMaxInstanceFrame + 1, 'x'))) << "over the cap";
    ASSERT_TRUE(test::wait_until([&] { return inbox.size() == 1; }));
    EXPECT_EQ(inbox.messages[0],
              (InstanceMessage{R"(C:\w)", {R"(C:\CorvaneIX.exe)", "corvane://auth/callback"}}));
}

TEST(SingleInstance, ForwardingWithoutAFirstInstanceFails) {
    auto place = instance_place(test::unique_name("app.corvaneix.absent."));
    auto sent = forward_to_first_instance(*place, {"C:\\", {"x"}}, std::chrono::milliseconds(200));
    ASSERT_FALSE(sent);
    // The kind is busy even though nobody holds the place, so the text has to show the reason.
    EXPECT_EQ(sent.error().kind, ForwardFailure::Kind::busy);
    EXPECT_NE(sent.error().text.find("not found"), std::string::npos) << sent.error().text;
}

}  // namespace
}  // namespace corvane::platform
