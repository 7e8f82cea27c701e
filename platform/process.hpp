#pragma once
// Child processes started from an argument vector: their output as lines, their end as an event.

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace corvane::platform::process {

enum class Stream { out, err };

// One line of output, its line feed removed; longer lines are cut to max_line_bytes.
struct OutputLine {
    Stream stream;
    std::string bytes;
};

struct ErrorEvent {
    std::string message;
};

// Delivered last, after both output pipes reached their end (or a short grace for
// grandchildren that keep them open ran out).
struct Terminated {
    std::optional<int> code;
    std::optional<int> signal;
};

using Event = std::variant<OutputLine, ErrorEvent, Terminated>;

inline constexpr std::size_t max_line_bytes = 64 * 1024;

namespace detail {
struct ProcessState;
struct StdinPipe;
class EventQueue;
}  // namespace detail

// Handle on a started child. Copies share the process; the exited process is reaped only
// once every handle and the output reader are gone, so its id cannot be reused meanwhile.
class Child {
  public:
    std::uint32_t pid() const;
    // Kills the child's whole process group and the child itself.
    std::expected<void, std::string> kill() const;
    // Waits until the child's end has been handed to its channel; false after `limit`.
    bool wait_reported(std::chrono::milliseconds limit) const;

  private:
    friend struct Starter;
    std::shared_ptr<detail::ProcessState> state_;
    std::shared_ptr<detail::StdinPipe> stdin_;
};

// The events of one child, in order, for a single receiver.
class EventChannel {
  public:
    EventChannel(EventChannel&&) noexcept = default;
    EventChannel& operator=(EventChannel&&) noexcept;
    ~EventChannel();

    // Completes with the next event, or with nullopt once the channel is closed (after
    // Terminated). The completion runs on the handler's associated executor.
    template <class Token>
    auto async_receive(Token&& token) {
        return boost::asio::async_initiate<Token, void(std::optional<Event>)>(
            [queue = queue_](auto handler) {
                auto work = boost::asio::prefer(boost::asio::get_associated_executor(handler),
                                                boost::asio::execution::outstanding_work.tracked);
                receive(*queue, [handler = std::move(handler),
                                 work = std::move(work)](std::optional<Event> event) mutable {
                    boost::asio::post(work,
                                      [handler = std::move(handler), event = std::move(event)]() mutable {
                                          std::move(handler)(std::move(event));
                                      });
                });
            },
            token);
    }

  private:
    friend struct Starter;
    explicit EventChannel(std::shared_ptr<detail::EventQueue> queue);
    static void receive(detail::EventQueue& queue,
                        std::move_only_function<void(std::optional<Event>)> deliver);
    std::shared_ptr<detail::EventQueue> queue_;
};

struct Spawned {
    Child child;
    EventChannel events;
};

// Where packaging places a program shipped beside the executable: binaries/<name> on Linux,
// <name>.exe in the executable's own folder on Windows.
std::filesystem::path sidecar_path(const std::filesystem::path& executable_folder, std::string_view name);

// Starts `program` (an absolute path, never looked up in PATH or the working directory)
// with `args`, the caller's environment, piped standard streams, in a process group of
// its own and with no descriptor inherited but the three pipes. The child never outlives
// this process: it is killed when the process ends, however it ends (a crash or SIGKILL too).
std::expected<Spawned, std::string> spawn(const std::filesystem::path& program,
                                          std::span<const std::string> args);

}  // namespace corvane::platform::process
