#pragma once
#include <expected>
#include <string>

#include "core.hpp"

namespace standin {

// Binds and starts accepting; answers the bound port.
std::expected<int, std::string> start_server(Ctx& ctx, const std::string& host, int port);

}  // namespace standin
