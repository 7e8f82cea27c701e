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
// runtime folder below, or, when that folder cannot be used safely, a name in the abstract socket
// space ("@<identifier>-<user id>"); on Windows the identifier itself, after which the mutex and the
// message window are named.
std::expected<std::filesystem::path, std::string> instance_place(std::string_view identifier);

// Linux: a folder only the current user may enter: $XDG_RUNTIME_DIR/<name> (or a per-user folder in the
// temporary directory), created with mode 0700; an existing one must be ours, and is made private
// again when its mode lets others in.
std::expected<std::filesystem::path, std::string> private_runtime_folder(std::string_view name);

// Holds the instance lock (released by the system when the process dies) and listens for later
// starts: on the place's socket (Linux), or with the named mutex and hidden message window (Windows).
class FirstInstance {
  public:
    virtual ~FirstInstance() = default;
    // From now on a later start is told that this instance is ending, so it waits to become the
    // first itself instead of handing its arguments to an instance that will never read them.
    virtual void refuse_later_starts() = 0;
};

// Answers the first instance's guard, or null when another process holds the lock.
// on_message runs on a listener thread.
std::expected<std::unique_ptr<FirstInstance>, std::string> claim_first_instance(
    const std::filesystem::path& place, std::function<void(InstanceMessage)> on_message,
    std::chrono::milliseconds read_timeout = std::chrono::seconds(2));

struct ForwardFailure {
    enum class Kind {
        busy,    // the lock holder takes no starts right now (not listening yet, or ending): try again
        failed,  // it was found but did not take the message in time (frozen, or it refused it)
        taken,   // the meeting place is held by another user's process
    };
    Kind kind;
    std::string text;
};

// One attempt to hand message to the lock holder, over within timeout whatever the holder does.
std::expected<void, ForwardFailure> forward_to_first_instance(
    const std::filesystem::path& place, const InstanceMessage& message,
    std::chrono::milliseconds timeout = std::chrono::seconds(3));

}  // namespace corvane::platform
