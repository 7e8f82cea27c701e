#pragma once
// The native side's hold on the core: start, output capture, exit record and stop.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"
#include "platform/locked.hpp"
#include "platform/process.hpp"

namespace corvane {

struct CoreExitRecord {
    std::optional<std::int32_t> code;
    std::vector<std::string> output;
};

inline constexpr std::size_t core_output_line_limit = 30;

// What a core reported, tagged with the process id of the core it belongs to. A new start
// takes it over under the same lock, so a previous core's late report cannot land in it.
template <class T>
struct CoreOwned {
    std::optional<std::uint32_t> owner;
    T value{};
};

struct CoreProcess {
    Locked<std::vector<platform::process::Child>> children;
    Locked<CoreOwned<std::deque<std::string>>> output_lines;
    Locked<CoreOwned<std::optional<CoreExitRecord>>> last_exit;
    Locked<std::optional<std::uint32_t>> pid;
    Locked<std::optional<std::uint16_t>> port;
};

struct StopTimeouts {
    std::chrono::milliseconds connect{2000};
    std::chrono::milliseconds write{2000};
    std::chrono::milliseconds read{5000};
    std::chrono::milliseconds wait{15000};
    std::chrono::milliseconds poll{200};
    // How long the kill step waits for the killed cores to be gone.
    std::chrono::milliseconds kill_wait{1000};
};

// exe_dir/"binaries/CorvaneIxCore".
std::filesystem::path resolve_sidecar_path(const std::filesystem::path& exe_dir);

// Starts the core at `sidecar` for `port` and its watcher task on `executor`. Does not look
// at a core that is already running. The watcher ends once its core has ended; `core` must
// outlive it, and stop_core must run before the executor's context is stopped.
std::expected<void, std::string> spawn_core(CoreProcess& core, const std::filesystem::path& sidecar, int port,
                                            boost::asio::any_io_executor executor);

// JSON null, or {"code": integer or null, "output": [lines]}.
Json core_exit_status(CoreProcess& core);
Json serialize_core_exit_record(const CoreExitRecord& record);

// Asks the core to shut down, waits for it, then kills whatever is left and waits (bounded)
// until the killed cores are gone. Blocks. Call it before the watcher's runtime stops.
void stop_core(CoreProcess& core, StopTimeouts timeouts = {});

// The updater's before-exit hook. It keeps `lookup` (and whatever the lookup holds, such as
// an application handle) until it is run by value.
class BeforeExitStopCore {
  public:
    explicit BeforeExitStopCore(std::function<CoreProcess&()> lookup, StopTimeouts timeouts = {});
    void operator()() const&;
    void operator()() &&;

  private:
    std::function<CoreProcess&()> lookup_;
    StopTimeouts timeouts_;
};

BeforeExitStopCore before_exit_stop_core(std::function<CoreProcess&()> lookup);

// The task that follows one started core; `pid` is the id that core had at start.
boost::asio::awaitable<void> watch_core_events(CoreProcess& core, platform::process::EventChannel events,
                                               std::uint32_t pid);

// Cleans one output line (UTF-8 with replacement, trailing white space and CSI sequences
// removed); nullopt when nothing but white space remains.
std::optional<std::string> clean_core_line(std::string_view bytes);
void push_core_line(CoreProcess& core, std::string_view bytes);
// Adds an already cleaned line to the ring, dropping the oldest beyond the limit; with an
// `owner`, only while the ring still belongs to that core.
void append_core_line(CoreProcess& core, std::string line, std::optional<std::uint32_t> owner = std::nullopt);

// Drops every child with `pid` from `children`, releasing its handle.
void remove_core_child(CoreProcess& core, std::uint32_t pid);

}  // namespace corvane
