/*
 * Passes the start arguments to the application and returns its result.
 */
#include "platform/user_dirs.hpp"
#include "src/app/run.hpp"

int main(int argc, char** argv) {
    return corvane::run(corvane::platform::start_arguments(argc, argv));
}
