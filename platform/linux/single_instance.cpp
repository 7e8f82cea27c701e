/*
 * Lets one process per user act as the first instance and passes the messages of later starts to
 * it. instance_place picks a folder or an abstract socket name, claim_first_instance takes it and
 * starts a Listener thread, and a start that finds it taken uses forward_to_first_instance with
 * the same place. A frame is a four-byte big-endian length and a body; the listener decodes it,
 * runs the callback and answers with one byte. Both ends check that the other runs under the same
 * user.
 */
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
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/linux/fd.hpp"

namespace corvane::platform {
namespace {

using Clock = std::chrono::steady_clock;

// What the first instance answers once it has read a later start's frame.
constexpr char kTaken = 'A';
// Sent instead of kTaken after refuse_later_starts; the sender reports it as busy, not as
// delivered.
constexpr char kEnding = 'X';

std::string errno_text(int error) {
    return std::strerror(error);
}

// Takes a big-endian number off the front of the view: 00 00 01 02 gives 258. With fewer than four
// bytes the view stays as it was.
std::optional<std::uint32_t> take_u32(std::string_view& in) {
    if (in.size() < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(in[i]);
    in.remove_prefix(4);
    return value;
}

// A place beginning with "@" names a socket in the abstract space: no file, nothing another user can
// put in its way but the name itself, which the peer's credentials then give away.
bool is_abstract(const std::filesystem::path& place) {
    return place.native().starts_with('@');
}

// The length travels with the address because an abstract name is delimited by it, not by a NUL.
struct SocketAddress {
    sockaddr_un address{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
    std::string shown() const {
        // A zero first byte marks an abstract name. For "@app-1000" the length covers nine name
        // bytes; leaving out the zero byte gives the eight of "app-1000", shown with "@" again.
        return address.sun_path[0]
                   ? address.sun_path
                   : "@" + std::string(address.sun_path + 1, length - 1 - offsetof(sockaddr_un, sun_path));
    }
};

std::expected<SocketAddress, std::string> socket_address(const std::filesystem::path& place) {
    SocketAddress socket;
    socket.address.sun_family = AF_UNIX;
    const std::string path = is_abstract(place) ? place.native() : (place / "instance.sock").string();
    // The comparison keeps one byte for the NUL copied below: with Linux's 108-byte field, 107
    // characters is the longest path.
    if (path.size() >= sizeof(socket.address.sun_path))
        return std::unexpected("socket path too long: " + path);
    std::memcpy(socket.address.sun_path, path.c_str(), path.size() + 1);
    socket.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    if (is_abstract(place)) {
        // The "@" only marks the kind of place; the kernel expects a zero byte in its position.
        socket.address.sun_path[0] = '\0';
        socket.length -= 1;  // an abstract name has no terminating NUL
    }
    return socket;
}

// The kernel records these credentials, so the peer cannot choose them. A failed query counts as a
// different user.
bool peer_is_same_user(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::geteuid();
}

int milliseconds_left(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll takes a negative timeout as waiting forever.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the events on fd until the deadline; false when it passed first.
bool wait_for(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // The remaining time is computed anew each round, so signals cannot stretch the wait.
        pollfd waiter{fd, events, 0};
        const int ready = ::poll(&waiter, 1, milliseconds_left(deadline));
        if (ready < 0 && errno == EINTR) continue;
        // Also true for a hang-up or socket error; the caller's next recv or send then reports it.
        return ready > 0;
    }
}

// Reads one frame before the deadline; nothing when it is late, cut short or over the cap.
std::optional<std::string> read_frame(int fd, std::chrono::milliseconds timeout) {
    // One deadline for the whole frame, so a sender that trickles bytes cannot hold the listener
    // longer.
    const auto deadline = Clock::now() + timeout;
    std::string data;
    std::optional<std::uint32_t> expected;
    char buffer[4096];
    for (;;) {
        if (!expected && data.size() >= 4) {
            std::string_view view(data);
            expected = take_u32(view);
            // Checked before the body is collected, so an announced length over the cap costs no
            // memory.
            if (*expected > kMaxInstanceFrame) return std::nullopt;
        }
        // A length of 5 needs 9 bytes in data and returns bytes 4 to 8; anything after them is
        // ignored.
        if (expected && data.size() >= 4 + *expected) return data.substr(4, *expected);
        if (!wait_for(fd, POLLIN, deadline)) return std::nullopt;
        // The accepted socket is blocking, so MSG_DONTWAIT is needed to leave all waiting to the
        // deadline above.
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

// Holds the claim for as long as it lives. The callback runs on its thread with answering_ held,
// so the callback must neither call refuse_later_starts nor destroy this object: the first would
// deadlock, the second would make the thread join itself.
class Listener final : public FirstInstance {
  public:
    Listener(Fd lock, Fd server, Fd wake, std::function<void(InstanceMessage)> on_message,
             std::chrono::milliseconds read_timeout)
        : lock_(std::move(lock)), server_(std::move(server)), wake_(std::move(wake)) {
        // Started in the constructor body, when the descriptors, the mutex and ending_ are ready
        // for use by the thread.
        thread_ = std::thread(
            [this, on_message = std::move(on_message), read_timeout] { serve(on_message, read_timeout); });
    }
    ~Listener() override {
        const std::uint64_t one = 1;
        // Nobody reads the eventfd, so it stays readable and every later wait ends at once.
        [[maybe_unused]] auto written = ::write(wake_.get(), &one, sizeof(one));
        // May take as long as a frame being read or a callback being run, since neither watches
        // the eventfd.
        if (thread_.joinable()) thread_.join();
    }

    void refuse_later_starts() override {
        // Waits for a running callback to finish; after this returns, no further message is passed
        // on.
        std::lock_guard lock(answering_);
        ending_ = true;
    }

  private:
    // Waits for a later start or the wake-up; false once woken. A wait time limits how long.
    bool wait(int timeout_ms) {
        for (;;) {
            pollfd waiters[2] = {{server_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
            const int ready = ::poll(waiters, 2, timeout_ms);
            if (ready < 0 && errno == EINTR) continue;
            // The wake-up wins when a connection is pending as well.
            return ready >= 0 && !waiters[1].revents;
        }
    }

    void serve(const std::function<void(InstanceMessage)>& on_message,
               std::chrono::milliseconds read_timeout) {
        while (wait(-1)) {
            Fd client(::accept4(server_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client) {
                // Out of descriptors (or memory) the connection stays queued and the socket readable:
                // wait a little before the next try instead of spinning on it.
                if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED && !wait_for_wake(100)) return;
                continue;
            }
            // Skipping a client closes its connection without an answer, which the sender reports
            // as busy.
            if (!peer_is_same_user(client.get())) continue;
            auto frame = read_frame(client.get(), read_timeout);
            if (!frame) continue;
            auto message = decode_instance_message(*frame);
            if (!message) continue;
            char answer = kEnding;
            {
                // The check and the callback share one lock, so kTaken is sent only for a message
                // that was really handed over.
                std::lock_guard lock(answering_);
                if (!ending_) {
                    on_message(std::move(*message));
                    answer = kTaken;
                }
            }
            // The message counts as handled even if the sender has gone; MSG_NOSIGNAL keeps that
            // from raising SIGPIPE.
            [[maybe_unused]] auto sent = ::send(client.get(), &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }

    // Sleeps for timeout_ms unless woken first (then false).
    bool wait_for_wake(int timeout_ms) {
        // The server socket is left out, as its queued connection would end the pause immediately.
        pollfd waiter{wake_.get(), POLLIN, 0};
        while (::poll(&waiter, 1, timeout_ms) < 0 && errno == EINTR) {
        }
        return !waiter.revents;
    }

    // Members are destroyed in reverse order, so the lock goes last, after the socket is closed.
    // It is empty for an abstract place.
    Fd lock_;
    Fd server_;
    Fd wake_;
    // Guards ending_ and is held while the callback runs.
    std::mutex answering_;
    bool ending_ = false;
    std::thread thread_;
};

// Whether nothing another user put there (or that is not ours) stands where the lock and the
// socket go.
bool folder_is_usable(const std::filesystem::path& folder) {
    // Missing entries are fine. lstat looks at a link itself, so a symbolic link in either place
    // is rejected.
    struct stat info {};
    const auto lock = folder / "instance.lock";
    if (::lstat(lock.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()))
        return false;
    const auto socket = folder / "instance.sock";
    if (::lstat(socket.c_str(), &info) == 0 && !S_ISSOCK(info.st_mode)) return false;
    // A folder whose socket path would be too long is unusable too.
    return socket_address(folder).has_value();
}

// Whether a socket holds the abstract name (binding it is the only way to ask).
bool name_is_bound(const SocketAddress& address) {
    Fd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // If the bind succeeds, the name was free, and closing the probe on return frees it again.
    return probe && ::bind(probe.get(), address.get(), address.length) != 0 && errno == EADDRINUSE;
}

std::expected<Fd, std::string> listening_socket(const SocketAddress& address) {
    Fd server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!server) return std::unexpected("cannot create socket: " + errno_text(errno));
    // Binding a path creates the socket file and fails if one exists, so the caller removes a
    // stale one first.
    if (::bind(server.get(), address.get(), address.length) != 0 || ::listen(server.get(), 16) != 0)
        return std::unexpected(fmt::format("cannot listen on {}: {}", address.shown(), errno_text(errno)));
    return server;
}

}  // namespace

std::expected<std::filesystem::path, std::string> private_runtime_folder(std::string_view name) {
    std::filesystem::path base;
    std::string leaf(name);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        base = runtime;
    } else {
        base = std::filesystem::temp_directory_path();
        // The temporary folder is shared between users, so the user id keeps them apart: "app"
        // becomes "app-1000" for user 1000.
        leaf += fmt::format("-{}", ::geteuid());
    }
    const auto folder = base / leaf;
    // An existing entry is no error yet; the checks on the opened folder decide whether it will
    // do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(fmt::format("cannot create {}: {}", folder.string(), errno_text(errno)));
    // Opened without following a link, so what is inspected and repaired is the folder itself.
    Fd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!opened || ::fstat(opened.get(), &info) != 0 || info.st_uid != ::geteuid())
        return std::unexpected(fmt::format("{} is not a private folder of this user", folder.string()));
    // Any permission for group or others counts: 0755 leaves 0055 under the mask and is reset to
    // 0700.
    if ((info.st_mode & 0077) != 0 && ::fchmod(opened.get(), 0700) != 0)
        return std::unexpected(fmt::format("cannot make {} private: {}", folder.string(), errno_text(errno)));
    return folder;
}

std::expected<std::filesystem::path, std::string> instance_place(std::string_view identifier) {
    // Any failure with the folder leads to the abstract name. Starts find each other only if they
    // arrive at the same place.
    if (auto folder = private_runtime_folder(identifier); folder && folder_is_usable(*folder)) return folder;
    return std::filesystem::path(fmt::format("@{}-{}", identifier, ::geteuid()));
}

// Has three outcomes: a Listener when the claim succeeded, a null pointer when another process
// holds it, and an error text when neither could be established.
std::expected<std::unique_ptr<FirstInstance>, std::string> claim_first_instance(
    const std::filesystem::path& place, std::function<void(InstanceMessage)> on_message,
    std::chrono::milliseconds read_timeout) {
    auto address = socket_address(place);
    if (!address) return std::unexpected(address.error());
    if (is_abstract(place)) {
        // The bound name is the lock: only one socket can hold it, and it goes with its process.
        Fd server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!server) return std::unexpected("cannot create socket: " + errno_text(errno));
        if (::bind(server.get(), address->get(), address->length) != 0) {
            if (errno == EADDRINUSE) return std::unique_ptr<FirstInstance>();
            return std::unexpected(fmt::format("cannot bind {}: {}", address->shown(), errno_text(errno)));
        }
        if (::listen(server.get(), 16) != 0)
            return std::unexpected(
                fmt::format("cannot listen on {}: {}", address->shown(), errno_text(errno)));
        Fd wake(::eventfd(0, EFD_CLOEXEC));
        if (!wake) return std::unexpected("cannot create eventfd: " + errno_text(errno));
        return std::make_unique<Listener>(Fd(), std::move(server), std::move(wake), std::move(on_message),
                                          read_timeout);
    }
    const auto lock_path = place / "instance.lock";
    // The lock file is left in place on purpose of the lock: flock works on the file itself, so a
    // deleted and recreated one would let two processes each hold a lock.
    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock)
        return std::unexpected(fmt::format("cannot open {}: {}", lock_path.string(), errno_text(errno)));
    // The kernel drops the lock when its descriptor closes, even after a crash, and close-on-exec
    // keeps executed programs from holding on to it.
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return std::unique_ptr<FirstInstance>();
        return std::unexpected(fmt::format("cannot lock {}: {}", lock_path.string(), errno_text(errno)));
    }
    // Holding the lock makes any socket file left here stale.
    ::unlink(address->address.sun_path);
    auto server = listening_socket(*address);
    if (!server) return std::unexpected(server.error());
    Fd wake(::eventfd(0, EFD_CLOEXEC));
    if (!wake) return std::unexpected("cannot create eventfd: " + errno_text(errno));
    return std::make_unique<Listener>(std::move(lock), std::move(*server), std::move(wake),
                                      std::move(on_message), read_timeout);
}

// Succeeds only once the first instance has confirmed the message. Otherwise busy means it is gone
// or ending, taken means something else holds the address, and failed covers the rest, timeouts
// included.
std::expected<void, ForwardFailure> forward_to_first_instance(const std::filesystem::path& place,
                                                              const InstanceMessage& message,
                                                              std::chrono::milliseconds timeout) {
    using Kind = ForwardFailure::Kind;
    auto failure = [](Kind kind, std::string text) {
        return std::unexpected(ForwardFailure{kind, std::move(text)});
    };
    auto address = socket_address(place);
    if (!address) return failure(Kind::failed, address.error());
    const std::string frame = encode_instance_message(message);
    // The cap applies to the body alone, as in read_frame, so the four length bytes are added.
    if (frame.size() > 4 + kMaxInstanceFrame) return failure(Kind::failed, "the arguments are too long");
    // Shared by connecting, sending and waiting for the answer.
    const auto deadline = Clock::now() + timeout;
    // A name in the abstract space that stays bound without listening is not one of ours (they
    // listen right after binding, and until they end): someone else took it.
    const auto squat_deadline =
        Clock::now() + std::min<std::chrono::milliseconds>(timeout, std::chrono::seconds(1));

    // Non-blocking throughout: a frozen first instance whose queue is full makes connect answer
    // EAGAIN rather than wait, and a silent one runs into the deadline.
    Fd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!client) return failure(Kind::failed, "cannot create socket: " + errno_text(errno));
    while (::connect(client.get(), address->get(), address->length) != 0) {
        // Kept because the probe and later calls may overwrite errno.
        const int error = errno;
        if (is_abstract(place) && error == ECONNREFUSED) {
            if (!name_is_bound(*address)) return failure(Kind::busy, "the running instance has ended");
            // A first instance may be between bind and listen, so a refusal is retried for a
            // while: at most one second, or the whole timeout if that is shorter.
            if (Clock::now() >= squat_deadline)
                return failure(Kind::taken,
                               fmt::format("{} is held by a socket that takes no starts", address->shown()));
        } else if (error == ENOENT || error == ECONNREFUSED) {
            return failure(Kind::busy, "the running instance is not listening: " + errno_text(error));
        } else if (error != EAGAIN && error != EINTR) {
            return failure(Kind::failed, "cannot reach the running instance: " + errno_text(error));
        }
        if (Clock::now() >= deadline)
            return failure(Kind::failed, "cannot reach the running instance: " + errno_text(error));
        // Reached when the queue is full, a signal interrupted the call, or a bound name is not
        // listening yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Checked before sending, so the arguments never reach another user's process.
    if (!peer_is_same_user(client.get()))
        return failure(Kind::taken, fmt::format("{} belongs to another user", address->shown()));

    std::string_view rest(frame);
    while (!rest.empty()) {
        if (!wait_for(client.get(), POLLOUT, deadline))
            return failure(Kind::failed, "the running instance does not answer");
        const ssize_t sent = ::send(client.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (sent <= 0) return failure(Kind::busy, "the running instance went away: " + errno_text(errno));
        // The socket may accept only part of the frame; the loop goes on with what is left.
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    for (;;) {
        if (!wait_for(client.get(), POLLIN, deadline))
            return failure(Kind::failed, "the running instance does not answer");
        char answer = 0;
        const ssize_t got = ::recv(client.get(), &answer, 1, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // This byte comes after the callback has returned, so the message has been handed over by
        // now.
        if (got == 1 && answer == kTaken) return {};
        if (got == 1 && answer == kEnding) return failure(Kind::busy, "the running instance is ending");
        // Closed without an answer: it ended meanwhile, or dropped the frame.
        return failure(Kind::busy, "the running instance went away");
    }
}

}  // namespace corvane::platform
