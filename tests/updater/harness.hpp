#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/json.hpp"
#include "src/updater/updater.hpp"
#include "tests/updater/release_server.hpp"

namespace corvane::updater::testing {

// An updater wired to a local release server, with everything it prints, emits and calls recorded in order.
class Harness {
  public:
    explicit Harness(std::string public_key_file, bool listening = true);
    ~Harness();

    ReleaseServer server;
    PendingUpdate pending;
    LastCheckError last_error;
    std::filesystem::path downloads;
    std::function<void()> on_wait;  // runs at each retry wait
    UpdaterContext ctx;

    // Entries: "out: ...", "err: ...", "event NAME PAYLOAD", "wait MS", "before_exit", "exit CODE".
    std::vector<std::string> log() const;
    // The log without "update-progress" events.
    std::vector<std::string> log_without_progress() const;
    std::vector<Json> progress() const;  // payloads of "update-progress", in order
    void serve_manifest(const std::string& version, const std::string& package_path,
                        const std::string& signature_file);

  private:
    void record(std::string entry);
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
};

// A script package that records whether the hook ran before it, then its arguments, into `record`.
std::string fake_installer(const std::filesystem::path& record, const std::filesystem::path& hook_mark);
// Waits up to 10 s for a file to appear.
bool wait_for_file(const std::filesystem::path& path);

}  // namespace corvane::updater::testing
