/*
 * Keeps window sizes and positions in one JSON file, keyed by window label. On creation the file
 * is loaded, the window's entry is filtered against the current monitors, and what remains is
 * applied. On closing the file is loaded again, one entry is replaced and the whole map is written
 * back, so the other windows' entries survive. Text that is not a JSON object counts as no saved
 * state.
 */
#include "framework/plugins/window_state/window_state.hpp"

#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/atomic_file.hpp"
#include "platform/read_file.hpp"

namespace corvane::fw::plugins {
namespace {

constexpr int kMinSide = 100;
constexpr int kMaxSide = 16384;
// A window counts as on a monitor when at least this much of it shows there.
constexpr int kMinVisible = 50;

// Takes whole numbers only, so 100.0 counts as absent. The bound of a million also keeps sums such
// as x + width in usable_placement far from overflowing an int.
std::optional<int> int_field(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    const auto value = found->get<std::int64_t>();
    if (value < -1'000'000 || value > 1'000'000) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

WindowPlacement usable_placement(const WindowPlacement& saved, const std::vector<platform::Rect>& monitors) {
    WindowPlacement result;
    // Width and height stand or fall together: 800 by 50 drops both, since 50 is below kMinSide.
    const bool size_ok = saved.width && saved.height && *saved.width >= kMinSide &&
                         *saved.width <= kMaxSide && *saved.height >= kMinSide && *saved.height <= kMaxSide;
    if (size_ok) {
        result.width = saved.width;
        result.height = saved.height;
    }
    if (saved.x && saved.y) {
        // With no usable size the window is taken as 50 by 50, so that whole corner must lie on
        // one monitor for the position to be kept.
        const int width = size_ok ? *saved.width : kMinVisible;
        const int height = size_ok ? *saved.height : kMinVisible;
        for (const auto& monitor : monitors) {
            // The overlap is the smaller right edge minus the larger left edge, negative when the
            // two are apart. On a monitor from 0 to 1920, a window 800 wide at x 1880 shows 1920 -
            // 1880 = 40 and loses its position; at x 1870 it shows 50 and keeps it.
            const int overlap_x =
                std::min(*saved.x + width, monitor.x + monitor.width) - std::max(*saved.x, monitor.x);
            const int overlap_y =
                std::min(*saved.y + height, monitor.y + monitor.height) - std::max(*saved.y, monitor.y);
            if (overlap_x >= kMinVisible && overlap_y >= kMinVisible) {
                result.x = saved.x;
                result.y = saved.y;
                break;
            }
        }
    }
    return result;
}

std::map<std::string, WindowPlacement> parse_window_states(std::string_view text) {
    std::map<std::string, WindowPlacement> states;
    // The false turns off exceptions: broken text gives a discarded value, which is no object and
    // so ends in an empty map.
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object()) return states;
    for (const auto& [label, value] : json.items()) {
        if (!value.is_object()) continue;
        states[label] = {int_field(value, "x"), int_field(value, "y"), int_field(value, "width"),
                         int_field(value, "height")};
    }
    return states;
}

std::string window_states_text(const std::map<std::string, WindowPlacement>& states) {
    Json json = Json::object();
    for (const auto& [label, placement] : states) {
        Json entry = Json::object();
        // Absent values are left out rather than written as null, and int_field reads them back as
        // absent.
        if (placement.width) entry["width"] = *placement.width;
        if (placement.height) entry["height"] = *placement.height;
        if (placement.x) entry["x"] = *placement.x;
        if (placement.y) entry["y"] = *placement.y;
        json[label] = entry;
    }
    return json.dump();
}

std::map<std::string, WindowPlacement> WindowState::load(const std::filesystem::path& file) {
    auto content = platform::read_file(file);
    // A successful read may still hold no content; that gives an empty map without a message,
    // while an error is reported below.
    if (content) return *content ? parse_window_states(**content) : std::map<std::string, WindowPlacement>{};
    if (!std::exchange(read_failure_told_, true))
        std::fprintf(stderr, "Failed to read the window state: %s\n", content.error().c_str());
    return {};
}

void WindowState::on_window_created(const AppHandle& app, Window& window) {
    auto states = load(app.config_dir() / kFileName);
    auto saved = states.find(window.label());
    if (saved == states.end()) return;
    const auto placement = usable_placement(saved->second, platform::monitor_workareas());
    // usable_placement sets width with height and x with y, so testing one of each pair is enough.
    if (placement.width) window.resize(*placement.width, *placement.height);
    if (placement.x) window.move(*placement.x, *placement.y);
}

void WindowState::on_window_closing(const AppHandle& app, Window& window) {
    auto geometry = window.geometry();
    // Without a geometry nothing is written and the window's earlier entry stays.
    if (!geometry) return;
    const auto folder = app.config_dir();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    auto states = load(folder / kFileName);
    states[window.label()] = {geometry->x, geometry->y, geometry->width, geometry->height};
    if (auto written = platform::write_file_atomically(folder / kFileName, window_states_text(states));
        !written)
        std::fprintf(stderr, "Failed to save the window state: %s\n", written.error().c_str());
}

std::unique_ptr<Plugin> window_state() {
    return std::make_unique<WindowState>();
}

}  // namespace corvane::fw::plugins
