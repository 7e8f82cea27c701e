#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/invocation.hpp"
#include "framework/core/run_event.hpp"

namespace corvane::fw {

class AppHandle;
class Window;

// A plugin's permission sets by name ("default", "allow-open", ...), each with the plugin commands it
// grants. A capability names a set as "<plugin>:<set>".
using PermissionSets = std::map<std::string, std::vector<std::string>, std::less<>>;

// A framework plugin: set up in registration order while the application is built, told of
// every run event before the program's handler, and asked for its page commands.
class Plugin {
  public:
    virtual ~Plugin() = default;

    virtual std::string_view name() const = 0;
    virtual std::expected<void, std::string> setup(const AppHandle&) { return {}; }
    virtual PermissionSets permission_sets() const { return {}; }
    // Script run at document start in the bridge's pages, after the bridge itself.
    virtual std::string page_script() const { return {}; }
    virtual void on_run_event(const AppHandle&, const RunEvent&) {}
    virtual void on_window_created(const AppHandle&, Window&) {}
    virtual void on_window_closing(const AppHandle&, Window&) {}
    // Handles "plugin:<name>|<command>"; answers false when command is not one of its own.
    virtual bool on_command(const AppHandle&, std::string_view, const Invocation&) { return false; }
};

}  // namespace corvane::fw
