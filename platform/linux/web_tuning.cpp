#include "platform/linux/web_tuning.hpp"

namespace corvane::platform {

WebTuning app_web_tuning() {
    return {};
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
