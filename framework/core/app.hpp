#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/core/context.hpp"
#include "framework/core/invocation.hpp"
#include "framework/core/plugin.hpp"
#include "framework/core/run_event.hpp"
#include "framework/core/window.hpp"
#include "platform/json.hpp"

namespace corvane::fw {

struct AppInner;

// Dies with a message: a missing managed state is a fault of the program, not a condition to handle.
[[noreturn]] void fatal(const std::string& message);

// A cheap, copyable handle to the running application, usable from any thread unless noted.
class AppHandle {
  public:
    explicit AppHandle(std::shared_ptr<AppInner> inner) : inner_(std::move(inner)) {}

    template <typename T>
    T& state() const {
        if (auto* found = try_state<T>()) return *found;
        fatal(std::string("state not managed for the type ") + typeid(T).name());
    }
    template <typename T>
    T* try_state() const {
        return static_cast<T*>(find_state(std::type_index(typeid(T))));
    }
    // The registered plugin of type T, or null.
    template <typename T>
    T* plugin() const {
        for (Plugin* plugin : plugins())
            if (auto* typed = dynamic_cast<T*>(plugin)) return typed;
        return nullptr;
    }

    const Context& context() const;
    const std::vector<std::string>& args() const;  // this start's arguments, program path first
    std::filesystem::path config_dir() const;      // per-user configuration folder of the app
    std::filesystem::path data_dir() const;

    // Sends an event to every page of the bridge and to native listeners; delivered on the main thread.
    void emit(const std::string& event, const Json& payload) const;
    // Native-side listener of emitted events, run on the main thread.
    void listen(const std::string& event, std::function<void(const Json&)> handler) const;

    // Main thread only.
    Window* window(const std::string& label) const;
    std::expected<Window*, std::string> create_window(const WindowOptions& options) const;

    void run_on_main_thread(std::function<void()> fn) const;
    void spawn(std::function<void()> task) const;
    void spawn_blocking(std::function<void()> task) const;
    boost::asio::any_io_executor executor() const;

    void exit(int code) const;
    // Ends the loop; after the exit handling the program starts again.
    void request_restart() const;

    // Routes a call as the bridge does after it has accepted a page's message.
    void dispatch(const Invocation& invocation) const;

  private:
    void* find_state(std::type_index type) const;
    const std::vector<Plugin*>& plugins() const;

    std::shared_ptr<AppInner> inner_;
};

using InvokeHandler = std::function<bool(const AppHandle&, const Invocation&)>;
using SetupHook = std::function<std::expected<void, std::string>(const AppHandle&)>;
using RunHandler = std::function<void(const AppHandle&, const RunEvent&)>;

struct AppOptions {
    std::vector<std::string> args;  // program path first
    bool automation = false;        // a WebDriver session may drive the automation window
    std::string automation_window;  // label of the window a WebDriver session drives
};

class App {
  public:
    explicit App(std::shared_ptr<AppInner> inner) : inner_(std::move(inner)) {}
    AppHandle handle() const { return AppHandle(inner_); }
    // Hands the calling (main) thread to the event loop; answers the exit code.
    int run(RunHandler on_run_event);

  private:
    std::shared_ptr<AppInner> inner_;
};

class Builder {
  public:
    Builder();
    ~Builder();
    Builder(Builder&&) noexcept;

    Builder& options(AppOptions options);
    Builder& plugin(std::unique_ptr<Plugin> plugin);
    template <typename T, typename... Args>
    Builder& manage(Args&&... args) {
        manage_any(std::type_index(typeid(T)), std::make_shared<T>(std::forward<Args>(args)...));
        return *this;
    }
    Builder& invoke_handler(InvokeHandler handler);
    Builder& setup(SetupHook hook);
    // Sets the plugins up in order; a plugin's failure is the error.
    std::expected<App, std::string> build(Context context);

  private:
    void manage_any(std::type_index type, std::shared_ptr<void> value);
    std::shared_ptr<AppInner> inner_;
};

}  // namespace corvane::fw
