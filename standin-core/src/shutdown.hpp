#pragma once
#include "core.hpp"

namespace standin {

Response handle_shutdown(Ctx& ctx, const Req& req);
// Announces "shutting_down", then exits with the configured code after a short grace.
void begin_shutdown(Ctx& ctx, int grace_ms);

}  // namespace standin
