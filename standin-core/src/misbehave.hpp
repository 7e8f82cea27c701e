#pragma once
#include "core.hpp"

namespace standin {

// Writes `lines` lines of awkward output (colours, trailing blanks, markup, CR LF), then exits.
[[noreturn]] void crash_on_start(int code, int lines, bool invalid_utf8);
void print_invalid_utf8_line();
// Dies `crash_at_state` once that phase has been answered for a while.
void arm_crash_at(Ctx& ctx, const std::vector<Phase>& phases);

}  // namespace standin
