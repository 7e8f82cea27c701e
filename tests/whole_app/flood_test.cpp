#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/driven_app.hpp"
#include "tests/support/http_connection.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

constexpr rlim_t kCommonLimit = 1024;
constexpr int kFlood = 1100;

// The soft and hard limits of open files /proc shows for the process.
std::pair<std::string, std::string> open_file_limits(pid_t pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (!line.starts_with("Max open files")) continue;
        std::istringstream fields(line.substr(14));
        std::string soft, hard;
        fields >> soft >> hard;
        return {soft, hard};
    }
    return {};
}

std::size_t open_descriptors(pid_t pid) {
    std::error_code error;
    const fs::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
    return error ? 0 : static_cast<std::size_t>(std::distance(fds, fs::directory_iterator()));
}

// A connection that sends nothing, from one of many loopback addresses, as hosts on the LAN would.
int idle_connection(int index) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from = test::loopback_address();
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + static_cast<std::uint32_t>(index % 50));
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to = test::loopback_address(kAssetPort);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class DescriptorFlood : public DrivenAppTest {
  protected:
    void TearDown() override {
        for (int fd : flood_) ::close(fd);
        DrivenAppTest::TearDown();
    }
    std::vector<int> flood_;
};

// With the common soft limit of 1024 open files, 1100 idle connections from the LAN used to starve the
// application: new clients timed out and the core could not be started. The limit is raised to the
// hard one at start and the server caps its connections, dropping the flood's oldest first.
TEST_F(DescriptorFlood, IdleConnectionsFromTheNetworkLeaveTheWindowAndTheCoreWorking) {
    if (!port_is_free(kAssetPort)) GTEST_SKIP() << "port 5173 is in use";
    rlimit mine{};
    ::getrlimit(RLIMIT_NOFILE, &mine);
    if (mine.rlim_max < 4 * kCommonLimit)
        GTEST_SKIP() << "the hard limit of open files is only " << mine.rlim_max;
    // The application starts with the common limit, as a desktop session gives it.
    rlimit common = mine;
    common.rlim_cur = kCommonLimit;
    ::setrlimit(RLIMIT_NOFILE, &common);
    start();
    // The flood needs its descriptors here too.
    mine.rlim_cur = mine.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &mine);
    ASSERT_TRUE(page_holds("return !!window.__CORVANE_BRIDGE__;", 20s));
    EXPECT_EQ(open_file_limits(app_->pid()),
              std::make_pair(std::to_string(mine.rlim_max), std::to_string(mine.rlim_max)));

    for (int i = 0; i < kFlood; ++i)
        if (const int fd = idle_connection(i); fd >= 0) flood_.push_back(fd);
    EXPECT_EQ(flood_.size(), static_cast<std::size_t>(kFlood));

    // A new client, the window's own page and the core all still get their descriptors.
    TestClient newcomer(kAssetPort);
    EXPECT_EQ(newcomer.request("GET", "/settings").result(), boost::beast::http::status::ok);
    auto fetched = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        fetch('/settings', {cache: 'no-store'}).then(r => done(r.status), e => done('failed: ' + e));)");
    EXPECT_EQ(fetched, Json(200));
    const auto ping = spawn_core_through_the_page();
    ASSERT_TRUE(ping);
    EXPECT_LT(open_descriptors(app_->pid()), 900u) << "the connections are not capped";
    // The start page has started a core of its own meanwhile; this one goes now, so closing the
    // window does not wait for it.
    http_request("POST", ping->substr(0, ping->rfind('/')) + "/shutdown");
    EXPECT_TRUE(wait_until([&] { return !http_request("GET", *ping).has_value(); }, 10s));

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
