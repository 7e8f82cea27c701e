/*
 * Declares the route table: a handler is stored with its method and path template, and a lookup
 * returns the matching route with the values of its slots.
 */
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "http_types.hpp"

namespace standin {

struct Ctx;
using Handler = std::function<Response(Ctx&, Req&)>;

struct Route {
    std::string service;
    std::string op;
    std::string method;
    std::string path;  // template, slots in braces
    Handler handler;
    std::vector<std::string> parts;
    int literal_count = 0;
};

// The route points into the router's vector, so a later add() may leave it dangling. It is null
// when nothing matched.
struct Match {
    const Route* route = nullptr;
    std::map<std::string, std::string> params;
    bool method_mismatch = false;  // the path is known under another method
};

class Router {
  public:
    void add(std::string service, std::string op, std::string method, std::string path, Handler handler);
    Match match(const std::string& method, const std::vector<std::string>& segments) const;
    const std::vector<Route>& routes() const { return routes_; }

  private:
    std::vector<Route> routes_;
};

}  // namespace standin
