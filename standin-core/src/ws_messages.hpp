#pragma once
#include <memory>
#include <string>

#include "core.hpp"

namespace standin {

// Handles one text frame from a UI client on /ws.
void handle_ui_message(Ctx& ctx, const std::shared_ptr<Peer>& from, const std::string& text);

}  // namespace standin
