#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/installer.hpp"
#include "platform/json.hpp"
#include "src/updater/http_client.hpp"
#include "src/updater/manifest.hpp"
#include "src/updater/update_state.hpp"

namespace corvane::updater {

// The build target's key in a manifest's "platforms".
inline std::string_view platform_key() {
    return platform::update_platform_key();
}

// The updater's packaged settings.
struct UpdaterSettings {
    std::string endpoint_template;  // "https://<host>/{channel}/latest.json"
    std::string public_key;         // base64 of the minisign public key file
    std::vector<std::string> installer_args;
};

// Everything the updater needs from the application, passed explicitly. It must outlive every call.
// The calls below block their thread for the network and the retry waits; emit and the printers may be
// called from that thread, and calls may run side by side.
struct UpdaterContext {
    PendingUpdate& pending_update;
    LastCheckError& last_check_error;
    std::string channel;
    std::string current_version;  // the running application's version
    UpdaterSettings settings;
    std::function<void(std::string_view event, const Json& payload)> emit;
    std::function<void()> before_exit;  // stops the core before the installer starts
    std::function<void(int)> exit;
    TransportSettings transport{};
    std::filesystem::path download_dir{};  // where the private installer folder is made; empty: temp folder
    std::function<void(std::chrono::milliseconds)> wait{};  // retry waits; empty: sleep
    std::function<void(std::string_view)> print_out{};      // one line; empty: standard output
    std::function<void(std::string_view)> print_err{};      // one line; empty: standard error
};

struct UpdaterError {
    enum class Kind { http, download_status, other };
    Kind kind;
    std::string text;
};

bool is_retryable_update_error(const UpdaterError& error);

// An updater for one channel; made afresh for every check and every install.
class Updater {
  public:
    Updater(const UpdaterContext& context, std::string endpoint, Version current);

    const std::string& endpoint() const { return endpoint_; }
    std::expected<std::optional<UpdateInfo>, UpdaterError> check() const;
    // Returns the package only after its signature verified.
    std::expected<std::string, UpdaterError> download(const UpdateInfo& update,
                                                      const ChunkCallback& on_chunk) const;
    std::expected<void, std::string> install(std::string_view verified_bytes) const;

  private:
    const UpdaterContext& context_;
    std::string endpoint_;
    Version current_;
};

std::expected<Updater, std::string> build_updater(const UpdaterContext& context, std::string_view channel);

// Found version, nullopt without an update, or the error text; the outcome is recorded.
std::expected<std::optional<std::string>, std::string> check_for_update(const UpdaterContext& context);
void record_check_result(const UpdaterContext& context, std::optional<std::string> version,
                         std::optional<std::string> error);
void startup_update_check(const UpdaterContext& context);
// Compact JSON text {"channel":..,"available":..,"error":..}, keys in that order.
std::string get_update_status(const UpdaterContext& context);
// Returns only on failure (the text is also printed and emitted) or when context.exit returns.
std::expected<void, std::string> install_update(const UpdaterContext& context);

}  // namespace corvane::updater
