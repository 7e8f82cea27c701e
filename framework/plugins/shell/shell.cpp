#include "framework/plugins/shell/shell.hpp"

namespace corvane::fw::plugins {

std::string Shell::page_script() const {
    return R"JS((function () {
  function watch() {
    if (!document.body) return;
    document.body.addEventListener('click', function (event) {
      let target = event.target;
      while (target != null) {
        if (target.matches && target.matches('a')) {
          const href = target.href;
          if (href && ['http://', 'https://', 'mailto:', 'tel:'].some(function (p) { return href.startsWith(p); }) &&
              target.target === '_blank') {
            window.__CORVANE_BRIDGE__.invoke('plugin:shell|open', { path: href }).catch(function () {});
            event.preventDefault();
          }
          break;
        }
        target = target.parentElement;
      }
    });
  }
  if (document.readyState === 'complete' || document.readyState === 'interactive') watch();
  else window.addEventListener('DOMContentLoaded', watch, true);
})();
)JS";
}

bool Shell::on_command(const AppHandle&, std::string_view command, const Invocation& invocation) {
    if (command != "open") return false;
    invocation.reject("Not allowed to open this address: the shell has no open rule");
    return true;
}

std::unique_ptr<Plugin> shell() {
    return std::make_unique<Shell>();
}

}  // namespace corvane::fw::plugins
