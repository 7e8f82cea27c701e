#pragma once

#include <string>

#include "framework/core/capability.hpp"
#include "platform/json.hpp"

namespace corvane::fw {

// The packaged application: product data, the capability (its permissions are resolved against the
// plugins' sets when the app is built) and each plugin's packaged settings.
struct Context {
    std::string product_name;
    std::string version;
    std::string identifier;
    Capability capability;
    Json plugins = Json::object();  // settings by plugin name
};

}  // namespace corvane::fw
