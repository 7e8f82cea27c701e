// Starts the program given as its argument from a thread that ends at once, prints
// "child <pid>" and stays: a test then kills it and watches what becomes of the child.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/process.hpp"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    long pid = -1;
    std::optional<corvane::platform::process::Spawned> spawned;
    std::thread([&] {
        auto started = corvane::platform::process::spawn(argv[1], {});
        if (!started) {
            std::fprintf(stderr, "%s\n", started.error().c_str());
            return;
        }
        pid = started->child.pid();
        spawned = std::move(*started);
    }).join();
    if (pid < 0) return 1;
    std::printf("child %ld\n", pid);
    std::fflush(stdout);
    while (true) pause();
}
