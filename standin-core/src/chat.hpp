#pragma once
#include <string>

#include "core.hpp"

namespace standin {

// The stand-in's whole "conversation": the user's line, a delayed echo, token usage, history, speech.
void echo_chat(Ctx& ctx, const std::string& corvane, const std::string& text, size_t images,
               bool log_user_line = true);

}  // namespace standin
