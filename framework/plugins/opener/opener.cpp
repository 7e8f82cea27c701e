/*
 * Opens addresses through a launcher, once the program's own rule has agreed. The constructor
 * gives both functions a default, so later calls need no check for empty ones. The page script
 * takes matching link clicks and sends them to open_url, where on_command applies the rule again,
 * since its prefixes only select clicks.
 */
#include "framework/plugins/opener/opener.hpp"

#include "framework/core/args.hpp"
#include "platform/uri_launcher.hpp"

namespace corvane::fw::plugins {

Opener::Opener(OpenerOptions options) : options_(std::move(options)) {
    if (!options_.launcher) options_.launcher = platform::launch_default_for_uri;
    // Without a rule every address is refused; calling an empty std::function would throw instead.
    if (!options_.allows) options_.allows = [](std::string_view) { return false; };
}

PermissionSets Opener::permission_sets() const {
    return {{"default", {"open_url", "reveal_item_in_dir"}}, {"allow-open-url", {"open_url"}}};
}

std::string Opener::page_script() const {
    if (!options_.open_links_on_click) return {};
    std::string script = R"JS((function () {
  const prefixes = @PREFIXES@;
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.target && event.target.closest ? event.target.closest('a') : null;
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    const url = String(anchor.href);
    if (!prefixes.some(function (prefix) { return url.startsWith(prefix); })) return;
    event.preventDefault();
    window.__CORVANE_BRIDGE__.invoke('plugin:opener|open_url', { url: url }).catch(function () {});
  });
})();
)JS";
    script.replace(script.find("@PREFIXES@"), 10, Json(options_.link_prefixes).dump());
    return script;
}

bool Opener::on_command(const AppHandle&, std::string_view command, const Invocation& invocation) {
    if (command != "open_url") return false;
    auto url = read_arg<std::string>(invocation, "url");
    // A rejected call still returns true, because it has been answered.
    if (!url) {
        invocation.reject(url.error());
        return true;
    }
    if (!options_.allows(*url)) {
        invocation.reject("Not allowed to open this address");
        return true;
    }
    if (auto opened = options_.launcher(*url); !opened)
        invocation.reject(opened.error());
    else
        invocation.resolve(nullptr);
    return true;
}

std::unique_ptr<Plugin> opener(OpenerOptions options) {
    return std::make_unique<Opener>(std::move(options));
}

}  // namespace corvane::fw::plugins
