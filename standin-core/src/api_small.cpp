#include "core.hpp"
#include "routes.hpp"

namespace standin {

void register_small_routes(Router& r) {
  r.add("MainService", "ping", "GET", "/ping", [](Ctx& ctx, Req&) { return Response::of(ctx.readiness.current().to_json()); });
}

}  // namespace standin
