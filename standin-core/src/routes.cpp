/*
 * Gathers the route groups into one router and describes the result as JSON.
 */
#include "routes.hpp"

namespace standin {

// When two routes tie in a match, the one added first wins, so the order of these calls counts.
void register_routes(Router& router) {
    register_config_routes(router);
    register_core_routes(router);
    register_voices_routes(router);
    register_small_routes(router);
}

// These extra entries are written by hand because they are not in the router's table; a change to
// them must be repeated here.
json route_list(const Router& router) {
    json ops = json::array();
    for (const auto& r : router.routes())
        ops.push_back({{"service", r.service}, {"operation", r.op}, {"method", r.method}, {"path", r.path}});
    json extra = json::array({{{"method", "POST"}, {"path", "/shutdown"}},
                              {{"method", "OPTIONS"}, {"path", "*"}},
                              {{"method", "GET"}, {"path", "/ws"}},
                              {{"method", "GET"}, {"path", "/ws/audio"}}});
    return {{"operations", ops}, {"extra", extra}};
}

}  // namespace standin
