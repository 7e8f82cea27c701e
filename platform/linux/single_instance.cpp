#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/linux/fd.hpp"

namespace corvane::platform {
namespace {

std::string errno_text(int error) {
    return std::strerror(error);
}

std::optional<std::uint32_t> take_u32(std::string_view& in) {
    if (in.size() < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(in[i]);
    in.remove_prefix(4);
    return value;
}

std::expected<sockaddr_un, std::string> socket_address(const std::filesystem::path& folder) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (folder / "instance.sock").string();
    if (path.size() >= sizeof(address.sun_path)) return std::unexpected("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool peer_is_same_user(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::geteuid();
}

// Reads one frame before the deadline; nothing when it is late, cut short or over the cap.
std::optional<std::string> read_frame(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string data;
    std::optional<std::uint32_t> expected;
    char buffer[4096];
    for (;;) {
        if (!expected && data.size() >= 4) {
            std::string_view view(data);
            expected = take_u32(view);
            if (*expected > kMaxInstanceFrame) return std::nullopt;
        }
        if (expected && data.size() >= 4 + *expected) return data.substr(4, *expected);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd waiter{fd, POLLIN, 0};
        const int ready = ::poll(&waiter, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

class Listener final : public FirstInstance {
  public:
    Listener(Fd lock, Fd server, Fd wake, std::function<void(InstanceMessage)> on_message,
             std::chrono::milliseconds read_timeout)
        : lock_(std::move(lock)), server_(std::move(server)), wake_(std::move(wake)) {
        thread_ = std::thread(
            [this, on_message = std::move(on_message), read_timeout] { serve(on_message, read_timeout); });
    }
    ~Listener() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake_.get(), &one, sizeof(one));
        if (thread_.joinable()) thread_.join();
    }

  private:
    void serve(const std::function<void(InstanceMessage)>& on_message,
               std::chrono::milliseconds read_timeout) {
        for (;;) {
            pollfd waiters[2] = {{server_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
            if (::poll(waiters, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (waiters[1].revents) return;
            Fd client(::accept4(server_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client.get() < 0) continue;
            if (!peer_is_same_user(client.get())) continue;
            auto frame = read_frame(client.get(), read_timeout);
            if (!frame) continue;
            if (auto message = decode_instance_message(*frame)) on_message(std::move(*message));
        }
    }

    Fd lock_;
    Fd server_;
    Fd wake_;
    std::thread thread_;
};

}  // namespace

std::expected<std::filesystem::path, std::string> private_runtime_folder(std::string_view name) {
    std::filesystem::path base;
    std::string leaf(name);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        base = runtime;
    } else {
        base = std::filesystem::temp_directory_path();
        leaf += fmt::format("-{}", ::geteuid());
    }
    const auto folder = base / leaf;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(fmt::format("cannot create {}: {}", folder.string(), errno_text(errno)));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return std::unexpected(fmt::format("cannot inspect {}: {}", folder.string(), errno_text(errno)));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 0077) != 0)
        return std::unexpected(fmt::format("{} is not a private folder of this user", folder.string()));
    return folder;
}

std::expected<std::filesystem::path, std::string> instance_place(std::string_view identifier) {
    return private_runtime_folder(identifier);
}

std::expected<std::unique_ptr<FirstInstance>, std::string> claim_first_instance(
    const std::filesystem::path& folder, std::function<void(InstanceMessage)> on_message,
    std::chrono::milliseconds read_timeout) {
    const auto lock_path = folder / "instance.lock";
    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0)
        return std::unexpected(fmt::format("cannot open {}: {}", lock_path.string(), errno_text(errno)));
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return std::unique_ptr<FirstInstance>();
        return std::unexpected(fmt::format("cannot lock {}: {}", lock_path.string(), errno_text(errno)));
    }
    auto address = socket_address(folder);
    if (!address) return std::unexpected(address.error());
    // Holding the lock makes any socket file left here stale.
    ::unlink(address->sun_path);
    Fd server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (server.get() < 0) return std::unexpected("cannot create socket: " + errno_text(errno));
    if (::bind(server.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
        ::listen(server.get(), 8) != 0)
        return std::unexpected(fmt::format("cannot listen on {}: {}", address->sun_path, errno_text(errno)));
    Fd wake(::eventfd(0, EFD_CLOEXEC));
    if (wake.get() < 0) return std::unexpected("cannot create eventfd: " + errno_text(errno));
    return std::make_unique<Listener>(std::move(lock), std::move(server), std::move(wake),
                                      std::move(on_message), read_timeout);
}

std::expected<void, std::string> forward_to_first_instance(const std::filesystem::path& folder,
                                                           const InstanceMessage& message,
                                                           std::chrono::milliseconds retry_for) {
    auto address = socket_address(folder);
    if (!address) return std::unexpected(address.error());
    const auto deadline = std::chrono::steady_clock::now() + retry_for;
    for (;;) {
        Fd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (client.get() < 0) return std::unexpected("cannot create socket: " + errno_text(errno));
        if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
            if (!peer_is_same_user(client.get()))
                return std::unexpected("the instance socket belongs to another user");
            const std::string frame = encode_instance_message(message);
            std::string_view rest(frame);
            while (!rest.empty()) {
                const ssize_t sent = ::send(client.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
                if (sent < 0 && errno == EINTR) continue;
                if (sent <= 0)
                    return std::unexpected("cannot send to the first instance: " + errno_text(errno));
                rest.remove_prefix(static_cast<std::size_t>(sent));
            }
            return {};
        }
        const int error = errno;
        if ((error != ENOENT && error != ECONNREFUSED) || std::chrono::steady_clock::now() >= deadline)
            return std::unexpected("cannot reach the first instance: " + errno_text(error));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace corvane::platform
