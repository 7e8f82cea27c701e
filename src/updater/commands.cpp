/*
 * Runs the update check and the install on the updater that build_updater makes for each call. A
 * check leaves its outcome in the context's pending_update and last_check_error, which
 * get_update_status turns into JSON. An install does not use that stored version but looks for the
 * update again. Results and progress go out as events, log lines to the context's sinks or else to
 * stdout and stderr.
 */
#include <fmt/format.h>

#include <cstdio>
#include <thread>

#include "platform/json.hpp"
#include "src/updater/progress.hpp"
#include "src/updater/updater.hpp"

namespace corvane::updater {
namespace {

constexpr int kMaxAttempts = 3;

// A sink gets the bare line; newline and flush belong to the fallback stream.
void print_line(const std::function<void(std::string_view)>& sink, FILE* fallback, std::string_view line) {
    if (sink) return sink(line);
    fmt::print(fallback, "{}\n", line);
    std::fflush(fallback);
}

void out(const UpdaterContext& c, std::string_view line) {
    print_line(c.print_out, stdout, line);
}
void err(const UpdaterContext& c, std::string_view line) {
    print_line(c.print_err, stderr, line);
}

void emit(const UpdaterContext& c, std::string_view event, const Json& payload) {
    if (!c.emit) return;
    try {
        c.emit(event, payload);
    } catch (...) {
        // A failed emit never changes the outcome.
    }
}

// Tries an operation up to three times, waiting 2 s and then 4 s after retryable failures.
template <typename Operation>
auto retry_update_request(const UpdaterContext& c, Operation&& operation) -> decltype(operation()) {
    for (int attempt = 1;; ++attempt) {
        auto result = operation();
        // Success, a third failure or an error not worth retrying leaves here, so the last error
        // is returned without a log line or a pause.
        if (result || attempt >= kMaxAttempts || !is_retryable_update_error(result.error())) return result;
        err(c, fmt::format("Update request failed (try {} of {}): {}", attempt, kMaxAttempts,
                           result.error().text));
        std::chrono::milliseconds pause(2000 * attempt);
        // The context's own wait, when set, takes the place of the sleep.
        if (c.wait)
            c.wait(pause);
        else
            std::this_thread::sleep_for(pause);
    }
}

// The first step to fail ends the run with its text. Finding no update is an error here, while
// check_for_update counts it as success.
std::expected<void, std::string> install_steps(const UpdaterContext& c) {
    auto updater = build_updater(c, c.channel);
    if (!updater) return std::unexpected(updater.error());
    auto found = retry_update_request(c, [&] { return updater->check(); });
    if (!found) return std::unexpected(found.error().text);
    if (!*found) return std::unexpected(std::string("No update available"));
    // One dereference for the expected, one for the optional. The reference points into found,
    // which must outlive the download.
    const UpdateInfo& update = **found;

    auto package = retry_update_request(c, [&] {
        // Inside the retried operation, so each attempt announces the download again and gets a
        // fresh tracker.
        emit(c, "update-downloading", update.version);
        ProgressTracker tracker(update.version,
                                [&](const UpdateProgress& p) { emit(c, "update-progress", to_json(p)); });
        return updater->download(
            update, [&](std::size_t n, std::optional<std::uint64_t> total) { tracker.on_chunk(n, total); });
    });
    if (!package) return std::unexpected(package.error().text);

    emit(c, "update-installing", update.version);
    return updater->install(*package);
}

}  // namespace

// Sets both values every time, so that a new result also clears what the previous check left in
// the other one.
void record_check_result(const UpdaterContext& c, std::optional<std::string> version,
                         std::optional<std::string> error) {
    c.pending_update.set(std::move(version));
    c.last_check_error.set(std::move(error));
}

// Makes a single attempt, without the retries of an install.
std::expected<std::optional<std::string>, std::string> check_for_update(const UpdaterContext& c) {
    auto updater = build_updater(c, c.channel);
    if (!updater) {
        record_check_result(c, std::nullopt, updater.error());
        return std::unexpected(updater.error());
    }
    auto found = updater->check();
    if (!found) {
        err(c, fmt::format("Update check failed on channel {}: {}", c.channel, found.error().text));
        record_check_result(c, std::nullopt, found.error().text);
        return std::unexpected(found.error().text);
    }
    if (!*found) {
        out(c, fmt::format("No update available (channel: {})", c.channel));
        record_check_result(c, std::nullopt, std::nullopt);
        return std::optional<std::string>{};
    }
    std::string version = (*found)->version;
    out(c, fmt::format("Update available: {} -> {} (channel: {})", c.current_version, version, c.channel));
    // Recorded before the event goes out, so a listener that answers it with get_update_status
    // already finds this version.
    record_check_result(c, version, std::nullopt);
    emit(c, "update-available", version);
    return version;
}

// A failure to build the updater is logged only here, as check_for_update logs just failed
// requests.
void startup_update_check(const UpdaterContext& c) {
    if (auto result = check_for_update(c); !result)
        err(c, fmt::format("Update check failed: {}", result.error()));
}

std::string get_update_status(const UpdaterContext& c) {
    auto available = c.pending_update.get();
    auto error = c.last_check_error.get();
    Json status;
    status["channel"] = c.channel;
    // No value becomes null, not a missing key: after a check that found nothing, both available
    // and error are null.
    status["available"] = available ? Json(*available) : Json(nullptr);
    status["error"] = error ? Json(*error) : Json(nullptr);
    return status.dump();
}

// Wraps install_steps so that a failure in any step is logged and announced in one place.
std::expected<void, std::string> install_update(const UpdaterContext& c) {
    auto result = install_steps(c);
    if (!result) {
        err(c, fmt::format("Failed to install update: {}", result.error()));
        emit(c, "update-failed", result.error());
    }
    return result;
}

}  // namespace corvane::updater
