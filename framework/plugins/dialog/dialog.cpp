/*
 * Turns the page's "open" command into a native file picker and the user's choice into a JSON
 * answer. on_command parses the options, shows the picker over the asking window and resolves the
 * invocation from the picker's callback. A body, options object or flag of the wrong JSON type
 * falls back to its default instead of rejecting the call.
 */
#include "framework/plugins/dialog/dialog.hpp"

namespace corvane::fw::plugins {
namespace {

std::optional<std::string> text_field(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

bool flag(const Json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

platform::OpenDialogOptions parse_open_options(const Json& args) {
    platform::OpenDialogOptions options;
    if (!args.is_object()) return options;
    // value() throws on anything but an object, so the check above has to come first; a null body
    // ends there with the defaults.
    const Json given = args.value("options", Json::object());
    if (!given.is_object()) return options;
    options.directory = flag(given, "directory");
    options.multiple = flag(given, "multiple");
    options.default_path = text_field(given, "defaultPath");
    options.title = text_field(given, "title");
    if (auto filters = given.find("filters"); filters != given.end() && filters->is_array()) {
        for (const auto& filter : *filters) {
            if (!filter.is_object()) continue;
            options.filters.push_back(
                {filter.value("name", ""), json_strings(filter.value("extensions", Json::array()))});
        }
    }
    return options;
}

Json open_dialog_answer(const std::optional<std::vector<std::string>>& chosen, bool multiple) {
    // An empty list counts as cancelled too, which also keeps front() below valid.
    if (!chosen || chosen->empty()) return nullptr;
    if (multiple) return Json(*chosen);
    return Json(chosen->front());
}

PermissionSets Dialog::permission_sets() const {
    return {{"allow-open", {"open"}}};
}

bool Dialog::on_command(const AppHandle& app, std::string_view command, const Invocation& invocation) {
    if (command != "open") return false;
    // A body that is not JSON becomes a null value, which parse_open_options answers with the
    // defaults.
    const Json args =
        std::holds_alternative<Json>(invocation.body()) ? std::get<Json>(invocation.body()) : Json();
    const auto options = parse_open_options(args);
    Window* parent = app.window(invocation.window());
    // The callback holds its own copies of the invocation and the flag, so it needs no local of
    // this call when the choice arrives.
    platform::show_open_dialog(parent ? parent->native_window() : nullptr, options,
                               [invocation, multiple = options.multiple](auto chosen) {
                                   invocation.resolve(open_dialog_answer(chosen, multiple));
                               });
    return true;
}

std::unique_ptr<Plugin> dialog() {
    return std::make_unique<Dialog>();
}

}  // namespace corvane::fw::plugins
