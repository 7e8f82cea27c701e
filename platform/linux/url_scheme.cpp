#include "platform/url_scheme.hpp"

#include <fmt/format.h>
#include <gio/gdesktopappinfo.h>

#include <functional>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/atomic_file.hpp"
#include "platform/read_file.hpp"

namespace corvane::platform {
namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// Escapes of a string value, applied after quoting since readers undo them first.
std::string escape_string_value(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Where a chain of links ends (also when its last target does not exist yet), so a file kept in a
// dotfiles folder and linked into place is written where it lives.
std::filesystem::path link_target(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(path, error)) break;
        const auto target = std::filesystem::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// Writes the file that change makes of its current content (none when it does not exist), unless
// that is what it already holds; a file that cannot be read is an error.
std::expected<void, std::string> update_file(const std::filesystem::path& path,
                                             const std::function<std::string(const std::string&)>& change) {
    auto current = read_file(path);
    if (!current) return std::unexpected(current.error());
    const std::string content = change(current->value_or(""));
    if (*current == content) return {};
    return write_file_atomically(path, content);
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string desktop_exec_argument(std::string_view argument) {
    std::string quoted;
    const bool needs_quotes = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    if (needs_quotes) quoted += '"';
    for (char c : argument) {
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        quoted += c;
    }
    if (needs_quotes) quoted += '"';
    return escape_string_value(quoted);
}

std::string url_handler_desktop_entry(const std::filesystem::path& executable, std::string_view app_name,
                                      std::string_view scheme) {
    // Readers check that the Exec line's program exists before they expand its "%%" to "%", so a
    // program whose path holds a "%" is started through the shell, as its argument.
    std::string command = desktop_exec_argument(executable.string());
    if (executable.string().find('%') != std::string::npos)
        command = "/bin/sh -c " + desktop_exec_argument(R"(exec "$0" "$@")") + " " + command;
    return fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name={}\n"
        "Exec={} %u\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "MimeType=x-scheme-handler/{};\n",
        escape_string_value(app_name), command, scheme);
}

std::string with_default_scheme_handler(std::string_view mimeapps, std::string_view scheme,
                                        std::string_view desktop_id) {
    const std::string key = fmt::format("x-scheme-handler/{}", scheme);
    const std::string entry = fmt::format("{}={};", key, desktop_id);
    std::vector<std::string> lines;
    std::istringstream in{std::string(mimeapps)};
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    bool in_defaults = false, seen_group = false, written = false;
    std::vector<std::string> out;
    for (const auto& line : lines) {
        const std::string trimmed = trim(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            if (in_defaults && !written) {
                out.push_back(entry);
                written = true;
            }
            in_defaults = trimmed == "[Default Applications]";
            seen_group = seen_group || in_defaults;
            out.push_back(line);
            continue;
        }
        if (in_defaults) {
            const auto equals = trimmed.find('=');
            if (equals != std::string::npos && trim(trimmed.substr(0, equals)) == key) {
                if (!written) out.push_back(entry);
                written = true;
                continue;
            }
        }
        out.push_back(line);
    }
    if (!written) {
        if (!seen_group) {
            if (!out.empty() && !trim(out.back()).empty()) out.emplace_back();
            out.emplace_back("[Default Applications]");
        }
        out.push_back(entry);
    }
    std::string text;
    for (const auto& line : out) text += line + "\n";
    return text;
}

std::expected<void, std::string> register_url_scheme(const SchemeRegistration& where,
                                                     std::string_view scheme) {
    std::error_code error;
    const auto applications = where.data_home / "applications";
    std::filesystem::create_directories(applications, error);
    if (error) return std::unexpected(fmt::format("{}: {}", applications.string(), error.message()));
    const std::string entry = url_handler_desktop_entry(where.executable, where.app_name, scheme);
    const auto entry_path = applications / where.desktop_id;
    auto written = update_file(entry_path, [&](const std::string&) { return entry; });
    if (!written) return written;
    // The desktop ignores an entry its reader refuses; better to say so than to lose the scheme silently.
    if (GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry_path.c_str()))
        g_object_unref(info);
    else
        return std::unexpected(
            fmt::format("{}: the desktop does not accept this entry", entry_path.string()));

    std::filesystem::create_directories(where.config_home, error);
    if (error) return std::unexpected(fmt::format("{}: {}", where.config_home.string(), error.message()));
    return update_file(link_target(where.config_home / "mimeapps.list"), [&](const std::string& current) {
        return with_default_scheme_handler(current, scheme, where.desktop_id);
    });
}

}  // namespace corvane::platform
