#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform {

// What a later start hands to the first: its working directory and its arguments.
struct InstanceMessage {
    std::string cwd;
    std::vector<std::string> args;
    bool operator==(const InstanceMessage&) const = default;
};

// A frame bigger than this is refused, so a local peer cannot make the first instance hoard memory.
inline constexpr std::size_t kMaxInstanceFrame = 1 << 20;

// Length-prefixed fields, so any byte (a "|" included) survives inside an argument.
std::string encode_instance_message(const InstanceMessage& message);
std::optional<InstanceMessage> decode_instance_message(std::string_view frame);

// Where the instances of one application meet, formed from its identifier: on Linux the private
// runtime folder below; on Windows the identifier itself, after which the mutex and the message
// window are named.
std::expected<std::filesystem::path, std::string> instance_place(std::string_view identifier);

// Linux: a folder only the current user may enter: $XDG_RUNTIME_DIR/<name> (or a per-user folder in the
// temporary directory), created with mode 0700; an existing one must be ours and private.
std::expected<std::filesystem::path, std::string> private_runtime_folder(std::string_view name);

// Holds the instance lock (released by the system when the process dies) and listens for later
// starts: on the place's socket (Linux), or with the named mutex and hidden message window (Windows).
class FirstInstance {
  public:
    virtual ~FirstInstance() = default;
};

// Answers the first instance's guard, or null when another process holds the lock.
// on_message runs on a listener thread.
std::expected<std::unique_ptr<FirstInstance>, std::string> claim_first_instance(
    const std::filesystem::path& place, std::function<void(InstanceMessage)> on_message,
    std::chrono::milliseconds read_timeout = std::chrono::seconds(2));

// Sends message to the lock holder; retries while it does not listen yet.
std::expected<void, std::string> forward_to_first_instance(
    const std::filesystem::path& place, const InstanceMessage& message,
    std::chrono::milliseconds retry_for = std::chrono::seconds(3));

}  // namespace corvane::platform
