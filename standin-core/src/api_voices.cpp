#include "core.hpp"
#include "routes.hpp"

namespace standin {

void register_voices_routes(Router&) {}

}  // namespace standin
