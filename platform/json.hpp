#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace corvane {

// The one JSON type of the native side. Ordered, so answers keep their keys in the order the
// commands build them (the page and the tests read some of them as text).
using Json = nlohmann::ordered_json;

// The strings of a JSON list; anything else in it (or a value that is no list) is skipped.
inline std::vector<std::string> json_strings(const Json& list) {
    std::vector<std::string> out;
    if (list.is_array())
        for (const auto& item : list)
            if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

}  // namespace corvane
