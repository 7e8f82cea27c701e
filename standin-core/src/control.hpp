#pragma once
#include "core.hpp"

namespace standin {

// The /__standin/* routes: for tests only, off unless asked for, loopback peers only.
Response handle_control(Ctx& ctx, Req& req);

}  // namespace standin
