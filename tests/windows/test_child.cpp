// The child the Windows process tests start, its behaviour chosen by TEST_CHILD_MODE.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/process.hpp"
#include "platform/windows/win.hpp"

namespace {

using corvane::platform::win::narrow;

std::string env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

// wmain: the arguments exactly as the C runtime parses the command line.
int wmain(int argc, wchar_t** argv) {
    // Lines end in a bare line feed, as the tests write them, not in the text mode's CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const auto mode = env("TEST_CHILD_MODE", "sleep");
    if (mode == "args") {
        for (int i = 1; i < argc; ++i) say(narrow(argv[i]));
        return 0;
    }
    if (mode == "exit") {
        for (int i = 1; i <= std::atoi(env("TEST_CHILD_LINES", "0").c_str()); ++i) {
            std::fprintf(env("TEST_CHILD_STDERR") == "1" ? stderr : stdout, "\x1b[31mline %d\x1b[0m  \r\n",
                         i);
        }
        std::fflush(nullptr);
        ::ExitProcess(static_cast<UINT>(std::stoul(env("TEST_CHILD_EXIT", "0"))));
    }
    if (mode == "handles") {
        // Each argument is the value of a handle the parent holds; none may be valid here.
        std::string line = "handles";
        for (int i = 1; i < argc; ++i) {
            DWORD flags = 0;
            const auto value =
                reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::stoull(narrow(argv[i]))));
            line += ::GetHandleInformation(value, &flags) ? " leaked" : " clean";
        }
        say(line);
        return 0;
    }
    if (mode == "record") {
        // A fake handler or installer: the arguments it was started with go to TEST_RECORD_FILE.
        std::ofstream out(env("TEST_RECORD_FILE"), std::ios::binary | std::ios::app);
        for (int i = 1; i < argc; ++i) out << narrow(argv[i]) << "\n";
        return 0;
    }
    if (mode == "parent") {
        // Starts a grandchild through the process layer, as the application starts the core.
        ::SetEnvironmentVariableW(L"TEST_CHILD_MODE", L"sleep");
        wchar_t path[MAX_PATH];
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        auto spawned = corvane::platform::process::spawn(std::filesystem::path(path), {});
        if (!spawned) {
            say("cannot spawn: " + spawned.error());
            return 3;
        }
        say("grandchild " + std::to_string(spawned->child.pid()));
        ::Sleep(INFINITE);
    }
    say("sleeping");
    ::Sleep(INFINITE);
    return 0;
}
