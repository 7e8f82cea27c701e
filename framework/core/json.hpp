#pragma once

#include <nlohmann/json.hpp>

namespace corvane::fw {
using Json = nlohmann::json;
}
