#include "core.hpp"
#include "routes.hpp"

namespace standin {

void register_config_routes(Router&) {}

}  // namespace standin
