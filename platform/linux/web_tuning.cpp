#include "platform/linux/web_tuning.hpp"

namespace corvane::platform {

// Measured one by one (bench/startup/run.mjs --sweep, bare window on the configuration page, under Xvfb):
// WebKit's defaults 364 MiB; acceleration "never" 238 MiB; page cache off 361 MiB; cache model "document
// viewer" 376 MiB (noise); a 256 MiB memory limit 346 MiB. Acceleration is most of the lever: without a GPU
// its compositor runs on a software GL of its own. One local page needs neither a back/forward page cache
// nor a browser's resource caches; a memory limit is left to the engine, so a larger page never thrashes.
WebTuning app_web_tuning() {
    return {.cache_model = WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER,
            .acceleration = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
            .page_cache = false,
            .memory_limit_mib = 0};
}

WebKitWebContext* new_tuned_web_context(WebKitWebsiteDataManager* manager, const WebTuning& tuning) {
    WebKitMemoryPressureSettings* pressure = nullptr;
    if (tuning.memory_limit_mib > 0) {
        pressure = webkit_memory_pressure_settings_new();
        webkit_memory_pressure_settings_set_memory_limit(pressure, tuning.memory_limit_mib);
        webkit_website_data_manager_set_memory_pressure_settings(pressure);
    }
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                    "memory-pressure-settings", pressure, nullptr));
    if (pressure) webkit_memory_pressure_settings_free(pressure);
    webkit_web_context_set_cache_model(context, tuning.cache_model);
    return context;
}

void tune_web_view(WebKitWebView* view, const WebTuning& tuning) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_hardware_acceleration_policy(settings, tuning.acceleration);
    webkit_settings_set_enable_page_cache(settings, tuning.page_cache ? TRUE : FALSE);
}

}  // namespace corvane::platform
