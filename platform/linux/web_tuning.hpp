#pragma once
// The web view's settings for an application that shows one local page, in one place so that the
// start-up benchmark's bare window can take the same ones (or each one alone).
#include <webkit2/webkit2.h>

namespace corvane::platform {

struct WebTuning {
    WebKitCacheModel cache_model = WEBKIT_CACHE_MODEL_WEB_BROWSER;
    WebKitHardwareAccelerationPolicy acceleration = WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    bool page_cache = true;
    // Above this the web process frees what it can (0: the engine's own limit, from the machine's memory).
    unsigned memory_limit_mib = 0;
};

// What the application uses.
WebTuning app_web_tuning();

// A web context on `manager` with the tuning's context-wide settings (the network process's included).
WebKitWebContext* new_tuned_web_context(WebKitWebsiteDataManager* manager, const WebTuning& tuning);
// The per-view settings of the tuning.
void tune_web_view(WebKitWebView* view, const WebTuning& tuning);

}  // namespace corvane::platform
