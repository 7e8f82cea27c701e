/*
 * Checks how a later start of the program finds the first one and hands over its arguments: the
 * encoding of the message, the choice of the meeting place, and the claim and hand-over at that
 * place. The place is either a private folder or, when that cannot be used, an abstract socket
 * name written with a leading "@". The fixture points the runtime and temporary folders into a
 * directory of its own, so instance_place has to be called after SetUp. Cases that act as another
 * account need root and are skipped or reported as not tried without it.
 */
#include "platform/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>

namespace corvane {
namespace {

using platform::InstanceMessage;

TEST(InstanceFrame, CarriesEveryByteOfTheArguments) {
    // Between them the messages hold separators, a line break, bytes that are not UTF-8, empty
    // strings and an empty list. The length 10 is given for the string with the NUL (3 + 1 + 6
    // bytes), which would otherwise end after "nul".
    const std::vector<InstanceMessage> messages = {
        {"/home/u", {"/opt/CorvaneIX", "corvane://auth/callback#a=1|b"}},
        {"", {}},
        {"/a|b", {"", "x\ny", std::string("nul\0inside", 10), "\xff\xfe"}},
    };
    for (const auto& message : messages) {
        const auto frame = platform::encode_instance_message(message);
        // Decoding takes the frame without its first four bytes.
        EXPECT_EQ(platform::decode_instance_message(std::string_view(frame).substr(4)), message);
    }
}

TEST(InstanceFrame, RefusesDamagedFrames) {
    const auto frame = platform::encode_instance_message({"/home/u", {"/opt/CorvaneIX", "corvane://x"}});
    const std::string_view body = std::string_view(frame).substr(4);
    // One byte too few and, below, one too many: a body has to be used up exactly.
    EXPECT_FALSE(platform::decode_instance_message(body.substr(0, body.size() - 1)));
    EXPECT_FALSE(platform::decode_instance_message(std::string(body) + "x"));
    EXPECT_FALSE(platform::decode_instance_message(""));
    EXPECT_FALSE(platform::decode_instance_message(std::string("\xff\xff\xff\xff", 4)));
}

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An account that is not ours, for the places another user can get at first.
constexpr uid_t kOtherUser = 65534;

// A meeting place of its own for each test, so tests run side by side never meet.
class InstancePlace : public ::testing::Test {
  protected:
    void SetUp() override {
        // A run that was cut off may have left a folder behind under the same pid.
        fs::remove_all(root_);
        fs::create_directories(root_ / "run");
        fs::create_directories(root_ / "tmp");
        ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        // Without this check the initial -1 would reach kill, where it means every process that
        // may be signalled.
        if (squatter_ > 0) {
            ::kill(squatter_, SIGKILL);
            ::waitpid(squatter_, nullptr, 0);
        }
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("TMPDIR");
        fs::remove_all(root_);
    }

    // The first instance takes the place and a later start hands it its arguments.
    void expect_single_instance(const fs::path& place) {
        // The callback may run on another thread, so received is touched only under the lock. Both
        // are declared before first and so outlive the claim whose callback uses them.
        std::mutex lock;
        std::vector<InstanceMessage> received;
        auto first = platform::claim_first_instance(place, [&](InstanceMessage message) {
            std::lock_guard guard(lock);
            received.push_back(std::move(message));
        });
        // The outer result tells whether the claim could be tried at all, the inner one whether
        // this call became the first instance.
        ASSERT_TRUE(first) << first.error();
        ASSERT_TRUE(*first) << "not the first at " << place;
        auto second = platform::claim_first_instance(place, [](InstanceMessage) {});
        ASSERT_TRUE(second) << second.error();
        // Being second is no error: the claim succeeds as a call and comes back empty while first
        // is still held.
        EXPECT_FALSE(*second) << "two first instances at " << place;
        const InstanceMessage message{"/home/u", {"CorvaneIX", "corvane://auth/callback#x"}};
        auto sent = platform::forward_to_first_instance(place, message, 3s);
        ASSERT_TRUE(sent) << sent.error().text;
        std::lock_guard guard(lock);
        // There is no waiting here, so a successful forward has to mean that the callback has
        // already stored the message.
        EXPECT_EQ(received, std::vector<InstanceMessage>{message});
    }

    // Another account holds the abstract name, listening or not; false where no such account can be made.
    bool squat(const std::string& name, bool listen) {
        int ready[2];
        if (::pipe(ready) != 0) return false;
        // The change of account happens in a child process, so the test itself keeps its rights.
        squatter_ = ::fork();
        if (squatter_ == 0) {
            ::close(ready[0]);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The first byte of sun_path stays zero, which is what marks an abstract name on
            // Linux; the name starts at the second.
            std::memcpy(address.sun_path + 1, name.data(), name.size());
            // Abstract names have no terminator and the length is part of the name, so it must
            // count the used bytes exactly: with sun_path at offset 2, a name of 20 characters
            // gives 2 + 1 + 20 = 23.
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // The group is changed first, because a process that has given up root may no longer
            // do so. The bind comes after both, so the name is taken by the other account.
            const bool held = ::setresgid(kOtherUser, kOtherUser, kOtherUser) == 0 &&
                              ::setresuid(kOtherUser, kOtherUser, kOtherUser) == 0 &&
                              ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                              (!listen || ::listen(fd, 4) == 0);
            const char answer = held ? 'y' : 'n';
            [[maybe_unused]] auto written = ::write(ready[1], &answer, 1);
            // The name lasts only as long as the socket is open, so the child stays until it is
            // killed.
            if (held) ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        // Stays 'n' when the child ends without an answer: the parent has closed its own write
        // end, so the read then reports the end of the pipe.
        char answer = 'n';
        [[maybe_unused]] auto got = ::read(ready[0], &answer, 1);
        ::close(ready[0]);
        return answer == 'y';
    }

    // The pid keeps test processes apart that run side by side.
    const std::string identifier_ = "corvane-test-" + std::to_string(::getpid());
    // Worked out at construction, before SetUp points TMPDIR into this very folder. It uses
    // identifier_ and so has to be declared after it.
    const fs::path root_ = fs::temp_directory_path() / identifier_;
    pid_t squatter_ = -1;
};

// What others can do to the private folder (or what is left in it) never turns single instance off:
// a folder of ours is made private again, anything else gives way to the abstract name.
TEST_F(InstancePlace, AFolderThatCannotBeUsedGivesWayAndSingleInstanceHolds) {
    const std::string abstract = "@" + identifier_ + "-" + std::to_string(::geteuid());
    struct Case {
        std::string what;
        std::function<bool(const fs::path& folder)> make;  // false: cannot be made by this user
        bool abstract;
    };
    const std::vector<Case> cases = {
        {"a folder open to others",
         [](const fs::path& folder) {
             // The umask may take bits away from the mode given to mkdir; chmod sets it exactly.
             return ::mkdir(folder.c_str(), 0755) == 0 && ::chmod(folder.c_str(), 0755) == 0;
         },
         false},
        {"a folder of another user",
         [](const fs::path& folder) {
             // Giving a folder away needs root. Without it chown fails and the case counts as not
             // tried.
             return ::mkdir(folder.c_str(), 0700) == 0 &&
                    ::chown(folder.c_str(), kOtherUser, kOtherUser) == 0;
         },
         true},
        {"a link to a folder of ours",
         [this](const fs::path& folder) {
             fs::create_directories(root_ / "elsewhere");
             // The target belongs to this user, yet the link is expected to be turned down and the
             // abstract name used.
             fs::create_directory_symlink(root_ / "elsewhere", folder);
             return true;
         },
         true},
        {"a folder where the lock goes",
         [](const fs::path& folder) { return fs::create_directories(folder / "instance.lock"); }, true},
        {"a folder where the socket goes",
         [](const fs::path& folder) { return fs::create_directories(folder / "instance.sock"); }, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const auto folder = root_ / "run" / identifier_;
        // Each case starts with no folder in place; for a link only the link goes, not what it
        // points to.
        fs::remove_all(folder);
        if (!item.make(folder)) {
            std::printf("not tried (needs root): %s\n", item.what.c_str());
            continue;
        }
        auto place = platform::instance_place(identifier_);
        ASSERT_TRUE(place) << place.error();
        EXPECT_EQ(place->string(), item.abstract ? abstract : folder.string());
        if (!item.abstract) {
            struct stat info {};
            ASSERT_EQ(::stat(folder.c_str(), &info), 0);
            // The folder made with 0755 must have been narrowed to 0700.
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        }
        expect_single_instance(*place);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::remove(folder, ignored);
    }
}

// Without a runtime folder the name goes to the temporary folder, where another account may have taken it.
TEST_F(InstancePlace, ANameInTheTemporaryFolderTakenByAnotherAccountGivesWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "making another account's folder needs root";
    ::unsetenv("XDG_RUNTIME_DIR");
    // In the shared temporary folder the name carries the user id, for root "-0" at its end; in
    // the runtime folder it is the bare identifier.
    const auto taken = root_ / "tmp" / (identifier_ + "-" + std::to_string(::geteuid()));
    ASSERT_EQ(::mkdir(taken.c_str(), 0777), 0);
    ASSERT_EQ(::chown(taken.c_str(), kOtherUser, kOtherUser), 0);
    auto place = platform::instance_place(identifier_);
    ASSERT_TRUE(place) << place.error();
    EXPECT_EQ(place->string(), "@" + identifier_ + "-" + std::to_string(::geteuid()));
    expect_single_instance(*place);
}

// The abstract name is open to every account: one that holds it is found out and named, within the
// time a hand-over may take, whether it listens or not.
TEST_F(InstancePlace, AnAbstractNameHeldByAnotherAccountIsReportedAsTaken) {
    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "listening" : "bound only");
        // Each round has a name of its own, so the second does not depend on the first being
        // released.
        const std::string name = identifier_ + (listening ? "-l" : "-b");
        if (!squat(name, listening)) GTEST_SKIP() << "no other account to hold the name";
        const fs::path place = "@" + name;
        auto first = platform::claim_first_instance(place, [](InstanceMessage) {});
        ASSERT_TRUE(first) << first.error();
        // The claim only says that the name is held; who holds it comes out in the hand-over
        // below.
        EXPECT_FALSE(*first);
        const auto started = std::chrono::steady_clock::now();
        auto sent = platform::forward_to_first_instance(place, {"/", {"CorvaneIX"}}, 3s);
        ASSERT_FALSE(sent);
        EXPECT_EQ(sent.error().kind, platform::ForwardFailure::Kind::taken) << sent.error().text;
        // The hand-over has three seconds, and half a second is allowed on top for the test
        // itself.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3500ms);
        ::kill(squatter_, SIGKILL);
        ::waitpid(squatter_, nullptr, 0);
        // The process has been reaped and its pid may be used again, so TearDown must not signal
        // it.
        squatter_ = -1;
    }
}

// A first instance that froze with its queue of starts full (connect would wait for ever) does not
// hold a later start up beyond the time given.
TEST_F(InstancePlace, AFrozenFirstInstanceDoesNotHoldALaterStartUp) {
    auto place = platform::instance_place(identifier_);
    ASSERT_TRUE(place) << place.error();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The runtime folder is usable here, so the place is a folder and the socket lies in it under
    // this name.
    const auto path = (*place / "instance.sock").string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int frozen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(frozen, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // With a backlog of 0 Linux still lets one connection wait; nothing ever accepts it.
    ASSERT_EQ(::listen(frozen, 0), 0);
    std::vector<int> queued;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so that a connect finding the queue full returns at once instead of
        // hanging the test. The results do not matter, as long as the queue ends up full.
        queued.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        ::connect(queued.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    const auto started = std::chrono::steady_clock::now();
    auto sent = platform::forward_to_first_instance(*place, {"/", {"CorvaneIX"}}, 1s);
    ASSERT_FALSE(sent);
    // The socket belongs to this user, so running out of time is a failure and not a name taken by
    // someone else.
    EXPECT_EQ(sent.error().kind, platform::ForwardFailure::Kind::failed) << sent.error().text;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    for (const int fd : queued) ::close(fd);
    ::close(frozen);
}

}  // namespace
}  // namespace corvane
