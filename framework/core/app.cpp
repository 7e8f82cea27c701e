/*
 * Puts an application together from plugins, states and hooks, runs it on the main thread's event
 * loop and answers the calls of its pages. Builder fills one AppInner, which App and the copies of
 * AppHandle then share; build readies the workers, the permissions and the plugins, and run drives
 * the loop and cleans up after it. An accepted page message becomes an Invocation, passes through
 * dispatch to a plugin or the invoke handler, and its answer is posted back to the main thread.
 * Windows belong to that thread, so emit, exit and answers reach them through post_to_main.
 */
#include "framework/core/app.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "framework/core/bridge.hpp"
#include "framework/core/origin.hpp"
#include "framework/core/runtime.hpp"
#include "platform/descriptors.hpp"
#include "platform/event_loop.hpp"
#include "platform/restart.hpp"
#include "platform/user_dirs.hpp"

namespace corvane::fw {

// The state behind each handle. It lives as long as one shared pointer to it does, which is why
// window callbacks hold it weakly.
struct AppInner {
    AppOptions options;
    Context context;
    std::vector<std::unique_ptr<Plugin>> plugins;
    // Plain pointers to the entries of plugins, in the same order; the two lists have to grow and
    // shrink together.
    std::vector<Plugin*> plugin_views;
    // The shared pointer to void still remembers how to destroy the real type.
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> states;
    InvokeHandler invoke_handler;
    SetupHook setup;
    RunHandler run_handler;
    std::unique_ptr<Runtime> runtime;
    std::string token = new_bridge_token();

    // Main thread only.
    std::map<std::string, std::shared_ptr<Window>> windows;
    // True from just before the loop starts until it has returned; create_window refuses outside
    // that span.
    bool loop_running = false;
    // Set by the first exit request that is handled, so later ones do not send the event again.
    bool exit_requested = false;

    // Atomic because exit and request_restart may be called on a worker while run reads the values
    // on the main thread.
    std::atomic<int> exit_code{0};
    std::atomic<bool> restart{false};

    // Guards listeners alone; listen may be called from any thread.
    std::mutex listeners_mutex;
    std::multimap<std::string, std::function<void(const Json&)>> listeners;
};

namespace {

// Without a base folder from the platform the application's folder goes under the temporary
// directory.
std::filesystem::path app_folder(std::optional<std::filesystem::path> base, const std::string& identifier) {
    return base.value_or(std::filesystem::temp_directory_path()) / identifier;
}

// "scheme://host/*": the injection pattern of an origin (ports are checked per call instead).
std::string script_pattern(const std::string& origin) {
    const auto scheme_end = origin.find("://");
    std::string host = origin.substr(scheme_end + 3);
    // A colon followed by a closing bracket is part of an IPv6 address and not a port:
    // "[::1]:8080" is cut to "[::1]", while "[::1]" stays whole.
    if (const auto colon = host.rfind(':');
        colon != std::string::npos && host.find(']', colon) == std::string::npos)
        host.resize(colon);
    return origin.substr(0, scheme_end) + "://" + host + "/*";
}

// Answers and events go only to a page the bridge serves: the page of a bridge window while it
// comes from an origin of the capability.
bool page_may_hear(const AppInner& inner, Window& window) {
    // Looked up at each delivery, as the window may have moved to another page since the call or
    // the event began.
    return window.has_bridge() && inner.context.capability.covers_origin(origin_of(window.url()));
}

// The plugins hear an event in the order of their registration, and the application's handler
// comes last.
void deliver_run_event(AppInner& inner, const AppHandle& app, const RunHandler& handler,
                       const RunEvent& event) {
    for (Plugin* plugin : inner.plugin_views) plugin->on_run_event(app, event);
    if (handler) handler(app, event);
}

[[noreturn]] void restart_process(const std::vector<std::string>& args) {
    // A successful restart does not come back here, so what the call returns is the reason it
    // failed.
    fatal(fmt::format("cannot restart the application: {}", platform::restart_current_process(args)));
}

}  // namespace

[[noreturn]] void fatal(const std::string& message) {
    std::fprintf(stderr, "fatal: %s\n", message.c_str());
    // abort need not write out buffered streams, so all of them are flushed first.
    std::fflush(nullptr);
    std::abort();
}

void require_main_thread(const char* call) {
    if (!platform::on_main_thread()) fatal(fmt::format("{} called off the main thread", call));
}

const Context& AppHandle::context() const {
    return inner_->context;
}
const std::vector<std::string>& AppHandle::args() const {
    return inner_->options.args;
}
std::filesystem::path AppHandle::config_dir() const {
    return app_folder(platform::config_home(), inner_->context.identifier);
}
std::filesystem::path AppHandle::data_dir() const {
    return app_folder(platform::data_home(), inner_->context.identifier);
}

// Answers null for an unknown type. The object stays owned by AppInner, so the pointer is good
// only while that lives.
void* AppHandle::find_state(std::type_index type) const {
    for (const auto& [key, value] : inner_->states)
        if (key == type) return value.get();
    return nullptr;
}

const std::vector<Plugin*>& AppHandle::plugins() const {
    return inner_->plugin_views;
}

void AppHandle::emit(const std::string& event, const Json& payload) const {
    // The event and the payload are copied into the task, which may run after the caller has
    // returned.
    platform::post_to_main([inner = inner_, event, payload] {
        const std::string script = event_script(event, payload);
        for (const auto& [label, window] : inner->windows)
            if (page_may_hear(*inner, *window)) window->eval(script);
        // The handlers are copied under the lock and called after it is released. A handler may
        // therefore call listen itself; with the lock held that would deadlock. A listener added
        // this way hears the next event, not this one.
        std::vector<std::function<void(const Json&)>> handlers;
        {
            std::lock_guard lock(inner->listeners_mutex);
            auto [first, last] = inner->listeners.equal_range(event);
            for (auto it = first; it != last; ++it) handlers.push_back(it->second);
        }
        for (const auto& handler : handlers) handler(payload);
    });
}

void AppHandle::listen(const std::string& event, std::function<void(const Json&)> handler) const {
    std::lock_guard lock(inner_->listeners_mutex);
    inner_->listeners.emplace(event, std::move(handler));
}

// Null when there is no such label. The map owns the window, so the pointer must not be kept
// beyond the window's closing.
Window* AppHandle::window(const std::string& label) const {
    require_main_thread("AppHandle::window");
    auto found = inner_->windows.find(label);
    return found == inner_->windows.end() ? nullptr : found->second.get();
}

std::expected<Window*, std::string> AppHandle::create_window(const WindowOptions& options) const {
    auto& inner = *inner_;
    // Tested before the thread check, so a call made before or after the loop gets an error, while
    // one off the main thread during the loop ends the program.
    if (!inner.loop_running) return std::unexpected("the event loop is not running");
    require_main_thread("AppHandle::create_window");
    if (inner.windows.contains(options.label))
        return std::unexpected(fmt::format("a window labelled `{}` already exists", options.label));
    const Capability& capability = inner.context.capability;
    // A window showing given HTML never gets the bridge, even when the capability covers its
    // label.
    const bool bridge = options.html.empty() && capability.covers_window(options.label);
    auto window = std::make_shared<Window>(options.label, bridge);

    platform::WebWindowOptions web;
    web.title = options.title;
    web.width = static_cast<int>(options.width);
    web.height = static_cast<int>(options.height);
    web.automation_target = inner.options.automation && options.label == inner.options.automation_window;
    if (bridge) {
        // The bridge's script comes first, so the plugins' page scripts added after it can build
        // on it. The token in it is the one page messages are checked against.
        web.bridge_script = bridge_script(inner.token);
        for (Plugin* plugin : inner.plugin_views)
            if (auto script = plugin->page_script(); !script.empty()) web.bridge_script += "\n" + script;
        for (const auto& origin : capability.remote_origins)
            web.script_url_patterns.push_back(script_pattern(origin));
    }
    // The window's own error page is the platform window's to let through (load_html).
    web.navigation_allowed = [capability](const std::string& uri) {
        // The capability was captured by value, so this check does not depend on AppInner still
        // being there.
        return uri.empty() || capability.covers_origin(origin_of(uri));
    };

    // The window owns the platform window, which holds these callbacks. Strong pointers in them
    // would form a cycle, and neither the window nor AppInner would be freed.
    std::weak_ptr<Window> weak = window;
    std::weak_ptr<AppInner> weak_inner = inner_;
    platform::WebWindowEvents events;
    if (bridge) {
        events.message = [weak, weak_inner](const std::string& message, const std::string& page_uri) {
            auto window = weak.lock();
            auto inner = weak_inner.lock();
            if (!window || !inner) return;
            auto call = accept_page_message(message, page_uri, window->label(), inner->token,
                                            inner->context.capability);
            // A message that is not accepted is dropped without an answer to the page.
            if (!call) return;
            // Remembers which page made the call. If another page is committed before the answer
            // is ready, the generations differ and the answer is dropped instead of reaching a
            // page that never asked.
            const auto generation = window->generation();
            Invocation invocation(
                std::move(call->command), std::move(call->body),
                [weak, weak_inner, id = call->id, generation](bool ok, Json value) {
                    // A command may be answered from a worker thread, while the window may only be
                    // touched on the main one. Both weak pointers are locked again there, since
                    // the window can close in the meantime.
                    platform::post_to_main([weak, weak_inner, id, generation, ok, value = std::move(value)] {
                        auto window = weak.lock();
                        auto inner = weak_inner.lock();
                        if (window && inner && window->generation() == generation &&
                            page_may_hear(*inner, *window))
                            window->eval(answer_script(id, ok, value));
                    });
                },
                window->label());
            AppHandle(inner).dispatch(invocation);
        };
    }
    events.page_committed = [weak] {
        if (auto window = weak.lock()) window->next_generation();
    };
    events.destroyed = [weak_inner, label = options.label] {
        auto inner = weak_inner.lock();
        if (!inner) return;
        auto found = inner->windows.find(label);
        if (found == inner->windows.end()) return;
        // This copy keeps the window alive beyond the erase below, for the plugins and for the
        // posted task that drops it last.
        auto window = found->second;
        AppHandle app(inner);
        for (Plugin* plugin : inner->plugin_views) plugin->on_window_closing(app, *window);
        inner->windows.erase(found);
        // The window's widgets are already gone; drop the platform object after this signal.
        platform::post_to_main([window] {});
        // Closing the last window ends the application with code 0.
        if (inner->windows.empty()) app.exit(0);
    };

    window->attach(platform::WebWindow::create(web, std::move(events)));
    inner.windows.emplace(options.label, window);
    // The plugins see the window before it is shown or loads anything, so what they attach is in
    // place for the first page.
    for (Plugin* plugin : inner.plugin_views) plugin->on_window_created(*this, *window);
    window->platform_window()->show();
    if (!options.html.empty())
        window->platform_window()->load_html(options.html);
    else
        window->platform_window()->load_uri(options.url);
    return window.get();
}

void AppHandle::run_on_main_thread(std::function<void()> fn) const {
    platform::post_to_main(std::move(fn));
}
void AppHandle::spawn(std::function<void()> task) const {
    inner_->runtime->spawn(std::move(task));
}
void AppHandle::spawn_blocking(std::function<void()> task) const {
    inner_->runtime->spawn_blocking(std::move(task));
}
boost::asio::any_io_executor AppHandle::executor() const {
    return inner_->runtime->executor();
}

void AppHandle::exit(int code) const {
    // Stored at once on the calling thread, so a later call can still change the code that run
    // answers, though only the first handled request sends ExitRequested.
    inner_->exit_code = code;
    platform::post_to_main([inner = inner_, code] {
        if (inner->exit_requested) return;
        inner->exit_requested = true;
        // Delivered before the loop is told to quit, so the handlers still run inside a live loop.
        deliver_run_event(*inner, AppHandle(inner), inner->run_handler, {RunEventKind::ExitRequested, code});
        platform::quit_event_loop();
    });
}

void AppHandle::request_restart() const {
    // Set before exit, because run looks at the flag once the loop has ended and the clean-up is
    // done.
    inner_->restart = true;
    exit(0);
}

void AppHandle::dispatch(const Invocation& invocation) const {
    const std::string& command = invocation.command();
    // Plugin commands have the form "plugin:NAME|COMMAND"; other commands go straight to the
    // invoke handler at the end.
    if (command.starts_with("plugin:")) {
        const auto bar = command.find('|');
        if (bar == std::string::npos) {
            invocation.reject(fmt::format("Command {} not found", command));
            return;
        }
        // Checked before a plugin sees the call, against the full command text.
        if (!inner_->context.capability.allows(command)) {
            invocation.reject(fmt::format("Command {} not allowed by the capability {}", command,
                                          inner_->context.capability.identifier));
            return;
        }
        // Seven is the length of "plugin:". In "plugin:app|version" the bar is at 10, so three
        // characters, "app", are the name and "version" is the command. Both views point into the
        // invocation's own string.
        const std::string_view plugin_name = std::string_view(command).substr(7, bar - 7);
        const std::string_view plugin_command = std::string_view(command).substr(bar + 1);
        // These three are answered here without a plugin; another command under "app" falls
        // through to the plugins.
        if (plugin_name == "app") {
            const Context& context = inner_->context;
            if (plugin_command == "version") return invocation.resolve(context.version);
            if (plugin_command == "name") return invocation.resolve(context.product_name);
            if (plugin_command == "identifier") return invocation.resolve(context.identifier);
        }
        // A plugin that answers false has not taken the call, and the search goes on to the next
        // one.
        for (Plugin* plugin : inner_->plugin_views)
            if (plugin->name() == plugin_name && plugin->on_command(*this, plugin_command, invocation))
                return;
        invocation.reject(fmt::format("Command {} not found", command));
        return;
    }
    if (inner_->invoke_handler && inner_->invoke_handler(*this, invocation)) return;
    invocation.reject(fmt::format("Command {} not found", command));
}

int App::run(RunHandler on_run_event) {
    auto& inner = *inner_;
    AppHandle app(inner_);
    std::string error;
    if (!platform::init_event_loop(error)) {
        std::fprintf(stderr, "Failed to start the event loop: %s\n", error.c_str());
        return 1;
    }
    platform::init_web_engine({app_folder(platform::data_home(), inner.context.identifier) / "webview",
                               app_folder(platform::cache_home(), inner.context.identifier) / "webview",
                               inner.options.automation, inner.context.product_name, inner.context.version});
    // Set before the loop starts, since the setup hook runs as a task inside it and may already
    // create windows.
    inner.loop_running = true;
    inner.run_handler = on_run_event;
    // A logout, a service manager or Ctrl+C leaves like a closed window: the exit handling runs.
    platform::on_end_request([app] { app.exit(0); });
    // Posted rather than called, so the setup runs with the loop alive. If it fails, Ready is not
    // sent and the program leaves with code 1 through the usual exit handling.
    platform::post_to_main([&inner, app, on_run_event] {
        if (inner.setup) {
            if (auto done = inner.setup(app); !done) {
                std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n",
                             done.error().c_str());
                app.exit(1);
                return;
            }
        }
        deliver_run_event(inner, app, on_run_event, {RunEventKind::Ready});
    });
    platform::run_event_loop();
    inner.loop_running = false;

    const int code = inner.exit_code;
    // Sent while windows, workers and plugins still exist, so handlers can use them; new windows
    // are already refused.
    deliver_run_event(inner, app, on_run_event, {RunEventKind::Exit, code});

    // Clean-up: windows, then the workers, then the plugins in reverse order of their set-up.
    for (const auto& [label, window] : inner.windows)
        for (Plugin* plugin : inner.plugin_views) plugin->on_window_closing(app, *window);
    inner.windows.clear();
    // The workers stop before the plugins are destroyed, as their tasks may still use them.
    inner.runtime->stop();
    while (!inner.plugins.empty()) {
        // The plain pointer goes before its plugin, so plugin_views never holds a destroyed one,
        // even while a plugin's destructor runs.
        inner.plugin_views.pop_back();
        inner.plugins.pop_back();
    }
    // Comes after the clean-up, so the old run has let go of its windows and plugins before the
    // new one begins. It does not return.
    if (inner.restart) restart_process(inner.options.args);
    std::fflush(nullptr);
    return code;
}

Builder::Builder() : inner_(std::make_shared<AppInner>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;

Builder& Builder::options(AppOptions options) {
    inner_->options = std::move(options);
    return *this;
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    // The pointer is taken before the move; the other way round it would be null.
    inner_->plugin_views.push_back(plugin.get());
    inner_->plugins.push_back(std::move(plugin));
    return *this;
}

void Builder::manage_any(std::type_index type, std::shared_ptr<void> value) {
    for (const auto& [key, existing] : inner_->states)
        if (key == type) return;  // the first registration of a type stays
    inner_->states.emplace_back(type, std::move(value));
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
    inner_->invoke_handler = std::move(handler);
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    inner_->setup = std::move(hook);
    return *this;
}

std::expected<App, std::string> Builder::build(Context context) {
    inner_->context = std::move(context);
    // hardware_concurrency may answer 0 when the number is unknown, so at least two are used.
    const auto cores = std::max(2u, std::thread::hardware_concurrency());
    inner_->runtime = std::make_unique<Runtime>(cores, 16);
    PermissionTable permissions = framework_permission_sets();
    for (Plugin* plugin : inner_->plugin_views) {
        for (const auto& [set, commands] : plugin->permission_sets()) {
            // A plugin "notes" with a set "read" holding "open" gives the entry "notes:read" with
            // "plugin:notes|open", the same text dispatch later checks.
            auto& granted = permissions[fmt::format("{}:{}", plugin->name(), set)];
            for (const auto& command : commands)
                granted.push_back(fmt::format("plugin:{}|{}", plugin->name(), command));
        }
    }
    // An unresolved permission ends the build before a plugin has been set up.
    if (auto resolved = resolve_permissions(inner_->context.capability, permissions); !resolved)
        return std::unexpected(resolved.error());
    AppHandle app(inner_);
    // The runtime already exists, so a plugin may spawn tasks while it is set up. Windows are
    // still refused, as the loop is not running yet.
    for (Plugin* plugin : inner_->plugin_views) {
        if (auto done = plugin->setup(app); !done)
            return std::unexpected(
                fmt::format("plugin {} failed to set up: {}", plugin->name(), done.error()));
    }
    return App(inner_);
}

}  // namespace corvane::fw
