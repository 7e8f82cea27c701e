#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

struct WebEngineOptions {
    std::filesystem::path data_dir;  // local storage and the rest of the site data
    std::filesystem::path cache_dir;
    bool automation = false;  // lets a WebDriver session drive the automation target
    std::string app_name;
    std::string app_version;
};

// Creates the one web context every window shares; call once after init_event_loop().
void init_web_engine(const WebEngineOptions& options);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The work areas of the connected monitors.
std::vector<Rect> monitor_workareas();

struct WebWindowOptions {
    std::string title;
    int width = 800;
    int height = 600;
    // Injected at document start into the top frame of pages matching script_url_patterns;
    // empty means the window has no bridge at all. It runs where corvanePost(text) hands a text to
    // WebWindowEvents::message; no other frame can reach that.
    std::string bridge_script;
    std::vector<std::string> script_url_patterns;
    // Main-frame loads whose address this refuses are stopped before anything is shown.
    std::function<bool(const std::string& uri)> navigation_allowed;
    bool automation_target = false;
};

struct WebWindowEvents {
    std::function<void(const std::string& message, const std::string& page_uri)> message;
    std::function<void()> page_committed;
    std::function<void()> destroyed;
};

class WebWindow {
  public:
    static std::shared_ptr<WebWindow> create(const WebWindowOptions& options, WebWindowEvents events);
    virtual ~WebWindow() = default;

    virtual void show() = 0;
    virtual void load_uri(const std::string& uri) = 0;
    virtual void load_html(const std::string& html) = 0;
    virtual void eval(const std::string& script) = 0;
    virtual std::string uri() const = 0;
    virtual bool focus() = 0;
    virtual void close() = 0;
    virtual std::optional<Rect> geometry() const = 0;
    virtual void move(int x, int y) = 0;
    virtual void resize(int width, int height) = 0;
    virtual void* native_window() = 0;
};

}  // namespace corvane::platform
