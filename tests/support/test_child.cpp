// A small stand-in for the core with the behaviours the process tests need, chosen by
// TEST_CHILD_MODE. Called with the core's command line: --sidecar --host H --port P.
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/process.hpp"

namespace {

std::string env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

void say(const std::string& line) {
    // stdout is fully buffered when it is a pipe, so without the flush the reader would see
    // nothing until the buffer fills or the process ends.
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void sleep_forever() {
    while (true) pause();
}

// Answers POST /shutdown with 200 and leaves, or with 204 and stays (TEST_CHILD_SHUTDOWN=status:204).
[[noreturn]] void serve(int port) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    auto address = corvane::test::loopback_address(port);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0) {
        std::fprintf(stderr, "cannot listen on %d: %s\n", port, std::strerror(errno));
        std::exit(3);
    }
    // Printed only after listen has succeeded, so whoever reads this line can connect at once.
    say("listening");
    const auto mode = env("TEST_CHILD_SHUTDOWN", "normal");
    while (true) {
        int client = accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        std::string request;
        char buffer[512];
        // The blank line that ends the headers may arrive split over several reads, so the search
        // covers all bytes so far. A client that closes early ends the loop too.
        while (request.find("\r\n\r\n") == std::string::npos) {
            auto n = read(client, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // The answer depends on the mode alone; the request's method and path are not examined.
        const char* answer = mode == "status:204" ? "HTTP/1.1 204 No Content\r\n\r\n"
                                                  : "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
        (void)!write(client, answer, std::strlen(answer));
        close(client);
        if (mode != "status:204") std::exit(0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    // The bound i + 1 < argc guarantees a value after "--port". The last occurrence wins, and with
    // none the port stays 0, which lets the kernel choose.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--port") port = std::atoi(argv[i + 1]);
    const auto mode = env("TEST_CHILD_MODE", "serve");

    if (mode == "crash") {
        const int lines = std::atoi(env("TEST_CHILD_LINES", "35").c_str());
        auto* stream = env("TEST_CHILD_STDERR") == "1" ? stderr : stdout;
        for (int i = 1; i <= lines; ++i) std::fprintf(stream, "\x1b[31mline %d\x1b[0m  \r\n", i);
        std::fflush(stdout);
        // _exit does not flush stdio, so the buffered lines would be lost without the fflush
        // above.
        _exit(std::atoi(env("TEST_CHILD_EXIT", "7").c_str()));
    }
    if (mode == "args") {
        for (int i = 1; i < argc; ++i) say(argv[i]);
        return 0;
    }
    if (mode == "fds") {
        std::string line = "fds";
        DIR* dir = opendir("/proc/self/fd");
        while (auto* entry = readdir(dir)) {
            // Leaves out "." and "..", and the descriptor that opendir itself has just opened.
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir)) continue;
            line += std::string(" ") + entry->d_name;
        }
        closedir(dir);
        say(line);
        return 0;
    }
    if (mode == "long-line") {
        // 1 << 20 gives 1,048,576 bytes without a newline; the empty say below ends that line, and
        // "after" shows whether the reader carries on.
        std::string huge(1 << 20, 'x');
        std::fwrite(huge.data(), 1, huge.size(), stdout);
        say("");
        say("after");
        return 0;
    }
    if (mode == "flood") {
        for (long i = 0;; ++i) say("flood " + std::to_string(i));
    }
    if (mode == "grandchild") {
        // The grandchild keeps the output pipes open and outlives its parent.
        pid_t grandchild = fork();
        // The grandchild must never return into main, or it would print and serve as its parent
        // does.
        if (grandchild == 0) sleep_forever();
        say("grandchild " + std::to_string(grandchild));
        if (env("TEST_CHILD_THEN") == "exit") {
            say("parent done");
            // Exit code 4 belongs to this path alone: a failed listen gives 3, and a crash gives 7
            // by default.
            return 4;
        }
        serve(port);
    }
    if (mode == "sleep") {
        say("sleeping");
        sleep_forever();
    }
    serve(port);
}
