#include "src/app/run.hpp"

int main(int argc, char** argv) {
    return corvane::run(std::vector<std::string>(argv, argv + argc));
}
