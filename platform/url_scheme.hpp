#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::platform {

// One argument of a desktop entry's Exec key: quoted by the Desktop Entry rules when needed,
// then escaped as a string value.
std::string desktop_exec_argument(std::string_view argument);

// The .desktop file that makes the executable the handler of scheme.
std::string url_handler_desktop_entry(const std::filesystem::path& executable, std::string_view app_name,
                                      std::string_view scheme);

// mimeapps.list content with the default handler of scheme set to desktop_id, keeping all else.
std::string with_default_scheme_handler(std::string_view mimeapps, std::string_view scheme,
                                        std::string_view desktop_id);

struct SchemeRegistration {
    std::filesystem::path data_home;    // the .desktop file goes to data_home/applications
    std::filesystem::path config_home;  // mimeapps.list lives here
    std::filesystem::path executable;
    std::string desktop_id;  // file name of the entry, e.g. "app.example.desktop"
    std::string app_name;
};

// Registers the executable as the current user's handler of scheme.
std::expected<void, std::string> register_url_scheme(const SchemeRegistration& where,
                                                     std::string_view scheme);

}  // namespace corvane::platform
