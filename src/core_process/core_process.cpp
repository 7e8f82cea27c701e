/*
 * Starts the core as a child process and follows it until it ends. Each start records the child,
 * its process id and its port, then hands the event channel to a watcher coroutine, which fills
 * the output ring and finally stores the exit record. Several cores can overlap, so the ring and
 * the record carry an owner id, and a watcher writes only while that id is still its own.
 */
#include "src/core_process/core_process.hpp"

#include <fmt/format.h>

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace corvane {

namespace process = platform::process;

std::filesystem::path resolve_sidecar_path(const std::filesystem::path& exe_dir) {
    return platform::process::sidecar_path(exe_dir, "CorvaneIxCore");
}

namespace {
// With a new owner, whatever an older core still reports is refused from here on.
void clear_output_and_exit(CoreProcess& core, std::optional<std::uint32_t> new_owner = std::nullopt) {
    core.output_lines.with([&](auto& ring) {
        ring.value.clear();
        if (new_owner) ring.owner = new_owner;
    });
    core.last_exit.with([&](auto& exit) {
        exit.value.reset();
        if (new_owner) exit.owner = new_owner;
    });
}
}  // namespace

std::expected<void, std::string> spawn_core(CoreProcess& core, const std::filesystem::path& sidecar, int port,
                                            boost::asio::any_io_executor executor) {
    // The UI looks for the core on the port it asked for; an ephemeral one it could never find.
    if (port == 0)
        return std::unexpected(std::string("Cannot start the core on port 0: it needs a fixed port"));
    // Zero is already refused above, so what passes is 1 to 65535 and fits the 16-bit field below.
    if (port < 0 || port > 65535) return std::unexpected(fmt::format("Invalid core port {}", port));

    // Done before the spawn so that a failed start leaves no older record behind; the owner stays,
    // as no new id exists yet.
    clear_output_and_exit(core);

    const std::array<std::string, 5> args{"--sidecar", "--host", "0.0.0.0", "--port", std::to_string(port)};
    auto spawned = process::spawn(sidecar, args);
    if (!spawned) return std::unexpected(spawned.error());

    const auto pid = spawned->child.pid();
    core.children.with([&](auto& children) { children.push_back(spawned->child); });
    core.pid.with([&](auto& current) { current = pid; });
    core.port.with([&](auto& current) { current = static_cast<std::uint16_t>(port); });
    // The previous core was current until now: what it reported meanwhile is not this start's.
    clear_output_and_exit(core, pid);

    // Comes last: if the process id or the owner were not set yet, the watcher would drop the
    // core's first lines.
    boost::asio::co_spawn(executor, watch_core_events(core, std::move(spawned->events), pid),
                          boost::asio::detached);
    return {};
}

boost::asio::awaitable<void> watch_core_events(CoreProcess& core, process::EventChannel events,
                                               std::uint32_t pid) {
    auto is_current = [&] { return core.pid.with([&](auto& current) { return current == pid; }); };
    while (auto event = co_await events.async_receive(boost::asio::use_awaitable)) {
        if (auto* line = std::get_if<process::OutputLine>(&*event)) {
            // Skips the line but keeps receiving, because the end of a superseded core must still
            // remove its child below.
            if (!is_current()) continue;
            if (auto cleaned = clean_core_line(line->bytes)) append_core_line(core, std::move(*cleaned), pid);
        } else if (auto* end = std::get_if<process::Terminated>(&*event)) {
            const bool current = is_current();
            // Done for a superseded core too: stop_core waits for the list of children to become
            // empty.
            remove_core_child(core, pid);
            if (!current) continue;
            auto output = core.output_lines.with([&](auto& ring) -> std::optional<std::vector<std::string>> {
                // A new start may have taken the ring over since the check above; its lines must
                // not end up in this core's record.
                if (ring.owner != pid) return std::nullopt;
                return std::vector<std::string>(ring.value.begin(), ring.value.end());
            });
            if (!output) continue;
            core.last_exit.with([&](auto& exit) {
                // Checked again because the ring's lock has been released: if core 200 takes over
                // from core 100 here, the owner is 200 and the record of 100 is dropped.
                if (exit.owner == pid) exit.value = CoreExitRecord{end->code, std::move(*output)};
            });
        }
    }
}

void remove_core_child(CoreProcess& core, std::uint32_t pid) {
    core.children.with([&](auto& children) {
        std::erase_if(children, [&](const auto& child) { return child.pid() == pid; });
    });
}

Json serialize_core_exit_record(const CoreExitRecord& record) {
    Json json = Json::object();
    json["code"] = record.code ? Json(*record.code) : Json(nullptr);
    json["output"] = record.output;
    return json;
}

Json core_exit_status(CoreProcess& core) {
    // Copies the record under the lock, so the JSON is built without holding it.
    auto record = core.last_exit.with([](auto& exit) { return exit.value; });
    return record ? serialize_core_exit_record(*record) : Json(nullptr);
}

}  // namespace corvane
