#pragma once
#include <optional>

#include "core.hpp"

namespace standin {

// Fills the path, segments and query of `req` from its target.
void parse_target(Req& req);
Response dispatch(Ctx& ctx, Req& req);
// A refusal for a WebSocket upgrade that the origin policy does not allow.
std::optional<Response> check_upgrade(Ctx& ctx, Req& req);
void log_request(Ctx& ctx, const Req& req, int status, Clock::duration took);
// The JSON body of an error answer in the form the options ask for.
Response error_response(const Ctx& ctx, int status, const json& detail);

}  // namespace standin
