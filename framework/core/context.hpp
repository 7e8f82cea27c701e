#pragma once

#include <any>
#include <string>

#include "framework/core/capability.hpp"
#include "framework/core/json.hpp"

namespace corvane::fw {

// The packaged application: product data, the capability and each plugin's packaged settings.
struct Context {
    std::string product_name;
    std::string version;
    std::string identifier;
    Capability capability;
    Json plugins = Json::object();  // settings by plugin name
    std::any assets;                // the embedded files, in the program's own table type
};

}  // namespace corvane::fw
