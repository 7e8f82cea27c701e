/*
 * Connects an updater context to a test server and turns its callbacks into entries of one ordered
 * log. Events, printed lines, waits and both exit steps go through record, so a test can compare
 * their order as plain strings. The exit callback only records and returns, so the code that
 * called it carries on. The callbacks hold a pointer to the harness, which therefore has to
 * outlive whatever still uses ctx.
 */
#include "tests/updater/harness.hpp"

#include <fmt/format.h>

#include <thread>

#include "tests/updater/test_tools.hpp"

namespace corvane::updater::testing {

// ctx takes values from server and downloads while it is built, so both must be declared before it
// in the class; the declaration order decides, not the order of this list.
Harness::Harness(std::string public_key_file, bool listening)
    : server(listening),
      downloads(make_temp_dir("corvane-downloads")),
      ctx{.pending_update = pending,
          .last_check_error = last_error,
          .channel = "unstable",
          .current_version = "3.2.15",
          .settings = {.endpoint_template = server.url("/{channel}/latest.json"),
                       .public_key = base64(public_key_file),
                       .installer_args = {"/SILENT", "/NORESTART", "/FORCECLOSEAPPLICATIONS", "/RELAUNCH=1"}},
          .emit = [this](std::string_view event,
                         const Json& payload) { record(fmt::format("event {} {}", event, payload.dump())); },
          .before_exit = [this] { record("before_exit"); },
          .exit = [this](int code) { record(fmt::format("exit {}", code)); },
          .transport = {.ca_file = test_pki().ca_file.string(),
                        .connect_timeout = std::chrono::seconds(5),
                        .low_speed_time = std::chrono::seconds(30)},
          .download_dir = downloads,
          .wait =
              [this](std::chrono::milliseconds ms) {
                  // Nothing sleeps here, so tests do not spend the waiting time. The entry is
                  // written before on_wait runs, and whatever that hook records comes after it.
                  record(fmt::format("wait {}", ms.count()));
                  if (on_wait) on_wait();
              },
          .print_out = [this](std::string_view line) { record(fmt::format("out: {}", line)); },
          .print_err = [this](std::string_view line) { record(fmt::format("err: {}", line)); }} {}

Harness::~Harness() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(downloads, ec);
}

void Harness::record(std::string entry) {
    // record and log share this lock, so callbacks may arrive from another thread while a test
    // reads.
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(entry));
}

std::vector<std::string> Harness::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::string> Harness::log_without_progress() const {
    std::vector<std::string> out;
    // log() returns a copy, so the lock is not held while filtering.
    for (auto& e : log())
        if (!e.starts_with("event update-progress ")) out.push_back(e);
    return out;
}

std::vector<Json> Harness::progress() const {
    std::vector<Json> out;
    constexpr std::string_view prefix = "event update-progress ";
    for (auto& e : log())
        if (e.starts_with(prefix)) out.push_back(Json::parse(e.substr(prefix.size())));
    return out;
}

void Harness::serve_manifest(const std::string& version, const std::string& package_path,
                             const std::string& signature_file) {
    Json manifest = {{"version", version},
                     {"pub_date", "2026-12-01T10:00:00Z"},
                     {"platforms",
                      {{std::string(platform_key()),
                        {{"url", server.url(package_path)}, {"signature", base64(signature_file)}}}}}};
    server.script("/unstable/latest.json", {Reply{.body = manifest.dump()}});
}

std::string fake_installer(const std::filesystem::path& record, const std::filesystem::path& hook_mark) {
    // Doubled braces are literal ones to fmt. The script first notes whether hook_mark existed
    // when it started, then lists its arguments one per line. It writes to a .tmp file and renames
    // it, so wait_for_file cannot see a half-written record. The paths stand in single quotes and
    // must not contain one.
    return fmt::format(
        "#!/bin/sh\n"
        "{{ if [ -e '{}' ]; then echo hook-before; else echo hook-after; fi; printf '%s\\n' \"$@\"; }} > "
        "'{}.tmp'\n"
        "mv '{}.tmp' '{}'\n",
        hook_mark.string(), record.string(), record.string(), record.string());
}

bool wait_for_file(const std::filesystem::path& path) {
    // 500 rounds of 20 ms make a limit of about 10 seconds.
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace corvane::updater::testing
