#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/app.hpp"
#include "platform/web_window.hpp"

namespace corvane::fw::plugins {

// What is remembered of a window: its size and position, nothing else.
struct WindowPlacement {
    std::optional<int> x, y, width, height;
    bool operator==(const WindowPlacement&) const = default;
};

// The remembered placement, with a position off every monitor or a nonsense size left out.
WindowPlacement usable_placement(const WindowPlacement& saved, const std::vector<platform::Rect>& monitors);

std::map<std::string, WindowPlacement> parse_window_states(std::string_view text);
std::string window_states_text(const std::map<std::string, WindowPlacement>& states);

// Restores each window's size and position when it is created and saves them when it closes,
// in ".window-state.json" of the application's configuration folder.
class WindowState final : public Plugin {
  public:
    static constexpr const char* kFileName = ".window-state.json";
    std::string_view name() const override { return "window-state"; }
    void on_window_created(const AppHandle& app, Window& window) override;
    void on_window_closing(const AppHandle& app, Window& window) override;

  private:
    // What the file holds; a file that cannot be read counts as empty, and says so once.
    std::map<std::string, WindowPlacement> load(const std::filesystem::path& file);
    bool read_failure_told_ = false;
};

std::unique_ptr<Plugin> window_state();

}  // namespace corvane::fw::plugins
