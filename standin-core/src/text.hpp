#pragma once
#include <algorithm>
#include <cctype>
#include <string>

namespace standin {

// ASCII lower case: header names, hosts and keywords compare without regard to case.
inline std::string lower(std::string s) {
    std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace standin
