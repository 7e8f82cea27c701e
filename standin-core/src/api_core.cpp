#include "core.hpp"
#include "routes.hpp"

namespace standin {

void register_core_routes(Router&) {}

}  // namespace standin
