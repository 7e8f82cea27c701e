#include "framework/plugins/opener/opener.hpp"

#include <array>

#include "framework/core/args.hpp"
#include "platform/uri_launcher.hpp"

namespace corvane::fw::plugins {

bool opener_scope_allows(std::string_view url) {
    constexpr std::array<std::string_view, 4> prefixes = {"mailto:", "tel:", "http://", "https://"};
    for (auto prefix : prefixes)
        if (url.starts_with(prefix)) return true;
    return false;
}

Opener::Opener(bool open_links_on_click, UrlLauncher launcher)
    : open_links_on_click_(open_links_on_click),
      launcher_(launcher ? std::move(launcher) : UrlLauncher(platform::launch_default_for_uri)) {}

std::string Opener::page_script() const {
    if (!open_links_on_click_) return {};
    return R"JS((function () {
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.target && event.target.closest ? event.target.closest('a') : null;
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try { url = new URL(anchor.href); } catch (error) { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    event.preventDefault();
    window.__CORVANE_BRIDGE__.invoke('plugin:opener|open_url', { url: url.toString() }).catch(function () {});
  });
})();
)JS";
}

bool Opener::on_command(const AppHandle&, std::string_view command, const Invocation& invocation) {
    if (command != "open_url") return false;
    auto url = read_arg<std::string>(invocation, "url");
    if (!url) {
        invocation.reject(url.error());
        return true;
    }
    if (!opener_scope_allows(*url)) {
        invocation.reject("Not allowed to open this address");
        return true;
    }
    if (auto opened = launcher_(*url); !opened)
        invocation.reject(opened.error());
    else
        invocation.resolve(nullptr);
    return true;
}

std::unique_ptr<Plugin> opener(bool open_links_on_click, UrlLauncher launcher) {
    return std::make_unique<Opener>(open_links_on_click, std::move(launcher));
}

}  // namespace corvane::fw::plugins
