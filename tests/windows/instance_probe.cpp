// A later start: hands its working directory and arguments to the first instance of the
// identifier given as TEST_INSTANCE_ID, and ends with 0 once they were taken.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/single_instance.hpp"
#include "platform/windows/win.hpp"

int wmain(int argc, wchar_t** argv) {
    const char* id = std::getenv("TEST_INSTANCE_ID");
    auto place = corvane::platform::instance_place(id ? id : "");
    if (!place) return 2;
    corvane::platform::InstanceMessage message;
    message.cwd = std::filesystem::current_path().string();
    for (int i = 0; i < argc; ++i) message.args.push_back(corvane::platform::win::narrow(argv[i]));
    if (auto sent = corvane::platform::forward_to_first_instance(*place, message); !sent) {
        std::fprintf(stderr, "%s\n", sent.error().text.c_str());
        return 3;
    }
    return 0;
}
