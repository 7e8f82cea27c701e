#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/web_window.hpp"

namespace corvane::fw {

// The toolkit may only be touched from its own thread: a window call from any other thread ends the
// program at once, naming the call, instead of corrupting the toolkit's state.
void require_main_thread(const char* call);

struct WindowOptions {
    std::string label;
    std::string title;
    double width = 800;
    double height = 600;
    std::string url;   // an external address
    std::string html;  // or a local page, shown without the bridge
};

// A window of the application; main thread only (each call checks).
class Window {
  public:
    Window(std::string label, bool bridge) : label_(std::move(label)), bridge_(bridge) {}

    const std::string& label() const { return label_; }
    bool has_bridge() const { return bridge_; }
    // Changes with every page the window commits, so answers meant for an earlier page are dropped.
    std::uint64_t generation() const { return generation_; }

    bool set_focus() {
        require_main_thread("Window::set_focus");
        return web_ && web_->focus();
    }
    void eval(const std::string& script) {
        require_main_thread("Window::eval");
        if (web_) web_->eval(script);
    }
    std::string url() const {
        require_main_thread("Window::url");
        return web_ ? web_->uri() : "";
    }
    std::optional<platform::Rect> geometry() const {
        require_main_thread("Window::geometry");
        return web_ ? web_->geometry() : std::nullopt;
    }
    void move(int x, int y) {
        require_main_thread("Window::move");
        if (web_) web_->move(x, y);
    }
    void resize(int width, int height) {
        require_main_thread("Window::resize");
        if (web_) web_->resize(width, height);
    }
    void* native_window() {
        require_main_thread("Window::native_window");
        return web_ ? web_->native_window() : nullptr;
    }

    // Framework side.
    void attach(std::shared_ptr<platform::WebWindow> web) { web_ = std::move(web); }
    platform::WebWindow* platform_window() { return web_.get(); }
    void next_generation() { ++generation_; }

  private:
    std::string label_;
    bool bridge_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<platform::WebWindow> web_;
};

}  // namespace corvane::fw
