#pragma once
#include "router.hpp"

namespace standin {

void register_routes(Router& router);
void register_config_routes(Router& router);
void register_core_routes(Router& router);
void register_voices_routes(Router& router);
void register_small_routes(Router& router);  // secrets, settings, HUD, main, system

// {"operations": [{service, operation, method, path}], "extra": [{method, path}]}
json route_list(const Router& router);

}  // namespace standin
