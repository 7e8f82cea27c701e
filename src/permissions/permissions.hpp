#pragma once

#include <string>

#include "platform/json.hpp"

namespace corvane::permissions {

// This platform gates none of the permissions, so the report is constant:
// {"platform_supported":false,"microphone":"granted","accessibility":"granted","screen_recording":"granted"}.
Json get_permissions();

// The kind is not looked at: every permission is granted.
std::string request_permission(const std::string& kind);
void open_permission_settings(const std::string& kind);

}  // namespace corvane::permissions
