// Download throughput of a large signed package from the local release server, against the curl tool
// fetching the same file. Usage: updater_download_bench [MiB] [rounds]
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "src/updater/progress.hpp"
#include "src/updater/updater.hpp"
#include "tests/updater/harness.hpp"
#include "tests/updater/signing.hpp"
#include "tests/updater/test_tools.hpp"

// POSIX leaves this declaration to the program; curl is started with the same environment as the
// benchmark.
extern char** environ;

using namespace corvane::updater;
using namespace corvane::updater::testing;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Measures the whole life of the curl process, its start included. With -f an HTTP error gives a
// non-zero exit code, so an error page is never timed as a download.
double time_curl(const std::string& url, const std::string& ca_file) {
    std::vector<std::string> argv{"curl", "-s", "-f", "-o", "/dev/null", "--cacert", ca_file, url};
    std::vector<char*> args;
    // The pointers lead into the strings of argv, which must stay unchanged until the spawn; the
    // null at the end closes the list.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("cannot start curl");
    int status = 0;
    waitpid(pid, &status, 0);
    double s = seconds_since(t0);
    // An end by a signal counts as a failure as well, not just a non-zero code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // The shift by 20 below turns MiB into bytes: 256 becomes 268,435,456.
    std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    std::string package = "#!/bin/sh\nexit 0\n";
    package.resize(mib << 20, '#');

    auto key = make_sodium_key();
    Harness h(key.public_key_file());
    // The limit is set to the exact size, so a large package given on the command line is not
    // refused for its length.
    h.ctx.transport.max_package_bytes = package.size();
    h.server.script("/pkg", {Reply{.body = package, .chunk = 256 * 1024}});
    UpdateInfo update{.version = "3.2.16",
                      .url = h.server.url("/pkg"),
                      .signature = base64(sodium_signature_file(key, package, SigForm::prehashed))};
    auto updater = build_updater(h.ctx, "unstable");
    if (!updater) return fmt::print(stderr, "{}\n", updater.error()), 1;

    // Starting values far above a real time in seconds, so the first round replaces them.
    double best_updater = 1e9, best_curl = 1e9, tail_of_best = 0;
    for (int r = 0; r < rounds; ++r) {
        // Its callback does nothing, but the tracker's own work on each chunk stays part of the
        // measured time.
        ProgressTracker tracker(update.version, [](const UpdateProgress&) {});
        std::size_t received = 0;
        std::chrono::steady_clock::time_point last_byte;
        auto t0 = std::chrono::steady_clock::now();
        auto bytes = updater->download(update, [&](std::size_t n, std::optional<std::uint64_t> total) {
            tracker.on_chunk(n, total);
            // The moment is taken only when the running sum reaches the full size; what download
            // does afterwards, the signature check among it, is the tail.
            if ((received += n) == package.size()) last_byte = std::chrono::steady_clock::now();
        });
        double s = seconds_since(t0);
        double tail = seconds_since(last_byte);
        if (!bytes || bytes->size() != package.size())
            return fmt::print(stderr, "download failed: {}\n", bytes ? "size" : bytes.error().text), 1;
        // The tail belongs to the fastest round and is not the smallest tail seen.
        if (s < best_updater) best_updater = s, tail_of_best = tail;
        best_curl = std::min(best_curl, time_curl(update.url, test_pki().ca_file.string()));
    }
    // Decimal megabytes: 256 MiB are 268.4 MB, so 0.5 s gives 536.9 MB/s.
    double mb = static_cast<double>(package.size()) / 1e6;
    fmt::print("package: {} MiB, best of {} rounds\n", mib, rounds);
    fmt::print("updater (download + signature check): {:.3f} s, {:.1f} MB/s\n", best_updater,
               mb / best_updater);
    fmt::print("  of which after the last byte arrived:  {:.1f} ms\n", tail_of_best * 1000);
    fmt::print("curl tool (to /dev/null):             {:.3f} s, {:.1f} MB/s\n", best_curl, mb / best_curl);
    // Both fetch the same bytes, so the throughput ratio is the inverse ratio of the times: curl
    // 0.60 s over updater 0.50 s gives 1.20.
    fmt::print("ratio updater/curl throughput: {:.2f} (target >= 1.0)\n", best_curl / best_updater);
    return 0;
}
