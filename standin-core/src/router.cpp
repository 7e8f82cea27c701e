/*
 * Keeps the route table and finds the best route for a method and a path already split into
 * segments. Literal segments are counted when a route is added, so matching only compares the
 * counts.
 */
#include "router.hpp"

namespace standin {

void Router::add(std::string service, std::string op, std::string method, std::string path, Handler handler) {
    Route route{
        std::move(service), std::move(op), std::move(method), std::move(path), std::move(handler), {}, 0};
    route.parts = split_path(route.path);
    for (const auto& part : route.parts)
        if (!part.starts_with('{')) ++route.literal_count;
    routes_.push_back(std::move(route));
}

// With "/a/{id}" and "/a/b", the segments a and b fit both, and the second wins with 2 literals
// against 1. On a tie the route added first stays. Starting at -1 lets a route without literals
// win too.
Match Router::match(const std::string& method, const std::vector<std::string>& segments) const {
    Match best;
    int best_literals = -1;
    bool shape_known = false;
    for (const auto& route : routes_) {
        if (route.parts.size() != segments.size()) continue;
        std::map<std::string, std::string> params;
        bool ok = true;
        for (size_t i = 0; i < segments.size() && ok; ++i) {
            const auto& part = route.parts[i];
            if (part.starts_with('{'))
                params[part.substr(1, part.size() - 2)] = segments[i];
            else
                ok = part == segments[i];
        }
        if (!ok) continue;
        shape_known = true;
        // A literal segment wins over a slot, so "/models/metadata/x" can never shadow a fixed path.
        if (route.method == method && route.literal_count > best_literals) {
            best.route = &route;
            best.params = std::move(params);
            best_literals = route.literal_count;
        }
    }
    // Tells a known path under another method from an unknown path.
    best.method_mismatch = !best.route && shape_known;
    return best;
}

}  // namespace standin
