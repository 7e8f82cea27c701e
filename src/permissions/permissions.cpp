/*
 * Answers the permission queries with constants: nothing is looked up, a request succeeds at once,
 * and opening the settings does nothing.
 */
#include "src/permissions/permissions.hpp"

namespace corvane::permissions {

Json get_permissions() {
    Json report;
    report["platform_supported"] = false;
    report["microphone"] = "granted";
    report["accessibility"] = "granted";
    report["screen_recording"] = "granted";
    return report;
}

std::string request_permission(const std::string&) {
    return "granted";
}

void open_permission_settings(const std::string&) {}

}  // namespace corvane::permissions
