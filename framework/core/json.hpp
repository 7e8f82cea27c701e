#pragma once

#include <nlohmann/json.hpp>

namespace corvane::fw {
// Ordered, so answers keep their keys in the order the commands build them.
using Json = nlohmann::ordered_json;
}
