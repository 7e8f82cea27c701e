/*
 * Maps command names from the front end to handlers and connects them to the core process, the
 * updater and the permission functions. The invoke handler looks a name up in one static table and
 * calls the entry with the application, the invocation and a shared set of bodies. An entry reads
 * its arguments, calls a body or permission function, and resolves or rejects the invocation.
 * Entries wrapped in async do this on the worker pool, the others on the calling thread.
 */
#include "src/app/commands.hpp"

#include <map>
#include <string_view>

#include "framework/core/args.hpp"
#include "framework/plugins/opener/opener.hpp"
#include "platform/user_dirs.hpp"
#include "src/app/update_wiring.hpp"
#include "src/core_process/core_process.hpp"
#include "src/permissions/external_link.hpp"
#include "src/permissions/permissions.hpp"
#include "src/updater/updater.hpp"

namespace corvane {
namespace {

using fw::AppHandle;
using fw::Invocation;
using Bodies = std::shared_ptr<const CommandBodies>;
using Command = std::function<void(const AppHandle&, const Invocation&, const Bodies&)>;

// Turns a result into the one reply of an invocation. An error rejects with its text, a void
// success resolves with null, and an optional string resolves with the string or, when empty, with
// null. Other types are converted to Json directly.
template <typename Result>
void answer(const Invocation& invocation, const std::expected<Result, std::string>& result) {
    if (!result) return invocation.reject(result.error());
    if constexpr (std::is_void_v<Result>)
        invocation.resolve(nullptr);
    else if constexpr (std::is_same_v<Result, std::optional<std::string>>)
        invocation.resolve(*result ? Json(**result) : Json(nullptr));
    else
        invocation.resolve(Json(*result));
}

// Runs the body as a task on the worker pool; nobody waits for it.
Command async(Command body) {
    // The task may run after the handler has returned, so the lambda holds copies of the
    // application handle and the invocation, and its share of the bodies keeps them alive.
    return [body](const AppHandle& app, const Invocation& invocation, const Bodies& bodies) {
        app.spawn([body, app, invocation, bodies] { body(app, invocation, bodies); });
    };
}

// Built once on first use and then only read. Commands that do not use async must stay quick,
// since they hold up the thread that dispatches them.
const std::map<std::string, Command, std::less<>>& command_table() {
    static const std::map<std::string, Command, std::less<>> table = {
        {"spawn_core", async([](const AppHandle& app, const Invocation& invocation, const Bodies& bodies) {
             // A missing or unsuitable argument rejects the invocation before the body is called;
             // the other commands with arguments follow the same pattern.
             auto port = fw::read_arg<std::uint16_t>(invocation, "port");
             if (!port) return invocation.reject(port.error());
             answer(invocation, bodies->spawn_core(app, *port));
         })},
        {"core_exit_status", [](const AppHandle& app, const Invocation& invocation,
                                const Bodies& bodies) { invocation.resolve(bodies->core_exit_status(app)); }},
        {"get_update_status",
         [](const AppHandle& app, const Invocation& invocation, const Bodies& bodies) {
             invocation.resolve(bodies->get_update_status(app));
         }},
        {"check_for_update",
         async([](const AppHandle& app, const Invocation& invocation, const Bodies& bodies) {
             answer(invocation, bodies->check_for_update(app));
         })},
        {"install_update",
         async([](const AppHandle& app, const Invocation& invocation, const Bodies& bodies) {
             // Replies only on failure. A successful install restarts the program, so there is no
             // success branch to resolve.
             if (auto installed = bodies->install_update(app); !installed)
                 invocation.reject(installed.error());
         })},
        {"get_permissions", [](const AppHandle&, const Invocation& invocation,
                               const Bodies&) { invocation.resolve(Json(permissions::get_permissions())); }},
        {"request_permission", async([](const AppHandle&, const Invocation& invocation, const Bodies&) {
             auto kind = fw::read_arg<std::string>(invocation, "kind");
             if (!kind) return invocation.reject(kind.error());
             invocation.resolve(permissions::request_permission(*kind));
         })},
        {"open_permission_settings",
         [](const AppHandle&, const Invocation& invocation, const Bodies&) {
             auto kind = fw::read_arg<std::string>(invocation, "kind");
             if (!kind) return invocation.reject(kind.error());
             permissions::open_permission_settings(*kind);
             invocation.resolve(nullptr);
         }},
        {"open_external",
         [](const AppHandle& app, const Invocation& invocation, const Bodies&) {
             auto url = fw::read_arg<std::string>(invocation, "url");
             if (!url) return invocation.reject(url.error());
             // The plugin is looked up per call and may be absent. The callback then returns an
             // error, which answer passes on as a rejection.
             auto* opener = app.plugin<fw::plugins::Opener>();
             answer(invocation, permissions::open_external(*url, [opener](const std::string& address) {
                        if (!opener)
                            return std::expected<void, std::string>(std::unexpected("no opener available"));
                        return opener->open_url(address);
                    }));
         }},
    };
    return table;
}

}  // namespace

// Each body fetches its state from the application handle when it is called, so the bodies can be
// created before the application exists. The handle must by then manage a CoreProcess and whatever
// updater_context needs.
CommandBodies app_command_bodies() {
    CommandBodies bodies;
    bodies.spawn_core = [](const AppHandle& app, std::uint16_t port) -> std::expected<void, std::string> {
        // The core's path is resolved from the folder of the running program, not from the working
        // directory, so it does not depend on where the program was started.
        auto executable = platform::current_executable();
        if (!executable) return std::unexpected("the path of the running executable is unknown");
        return spawn_core(app.state<CoreProcess>(), resolve_sidecar_path(executable->parent_path()), port,
                          app.executor());
    };
    bodies.core_exit_status = [](const AppHandle& app) {
        return corvane::core_exit_status(app.state<CoreProcess>());
    };
    bodies.get_update_status = [](const AppHandle& app) {
        // The updater returns its status as JSON text. Parsing it here lets the reply carry the
        // value itself instead of a string containing JSON.
        return Json::parse(updater::get_update_status(updater_context(app)));
    };
    bodies.check_for_update = [](const AppHandle& app) {
        return updater::check_for_update(updater_context(app));
    };
    bodies.install_update = [](const AppHandle& app) {
        return updater::install_update(updater_context(app));
    };
    return bodies;
}

// The bodies are moved once into a const shared object, which the handler and its running tasks
// use together. All five functions must be set, because the table calls them without testing for
// empty ones.
fw::InvokeHandler make_invoke_handler(CommandBodies bodies) {
    auto shared = std::make_shared<const CommandBodies>(std::move(bodies));
    return [shared](const AppHandle& app, const Invocation& invocation) {
        const auto& table = command_table();
        auto command = table.find(invocation.command());
        if (command == table.end()) return false;
        command->second(app, invocation, shared);
        // True means the name was known, not that the command succeeded: it may have been
        // rejected, or may still be running on a worker.
        return true;
    };
}

}  // namespace corvane
