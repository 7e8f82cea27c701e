/*
 * Turns the updater settings into a checked `Updater`, which asks the endpoint for a release
 * manifest, downloads the offered package and hands it to the installer. `build_updater` checks
 * endpoint, version and key, so the constructor checks nothing. The `UpdateInfo` from `check`
 * supplies the URL and signature for `download`, whose verified bytes are what `install` expects.
 * Failures of `check` and `download` come back as values tagged with a kind, from which
 * `is_retryable_update_error` tells whether another attempt makes sense.
 */
#include "src/updater/updater.hpp"

#include <fmt/format.h>

#include <memory>

#include "src/updater/installer.hpp"
#include "src/updater/minisign.hpp"

namespace corvane::updater {
namespace {

// Transport failures of the client kind become `http`, which counts as retryable; every other
// transport failure becomes `other`, which does not.
UpdaterError from_http(HttpError e) {
    return {e.kind == HttpError::Kind::client ? UpdaterError::Kind::http : UpdaterError::Kind::other,
            std::move(e.text)};
}

}  // namespace

bool is_retryable_update_error(const UpdaterError& error) {
    switch (error.kind) {
        case UpdaterError::Kind::http:
            return true;
        case UpdaterError::Kind::download_status:
            // Matches the wording that `download` builds, so the two must change together:
            // "status: 503 ..." is retryable, "status: 404 ..." is not.
            return error.text.find("status: 5") != std::string::npos;
        case UpdaterError::Kind::other:
            return false;
    }
    return false;
}

// Keeps a reference to the context, so the context must outlive this object; endpoint and version
// are owned by it.
Updater::Updater(const UpdaterContext& context, std::string endpoint, Version current)
    : context_(context), endpoint_(std::move(endpoint)), current_(std::move(current)) {}

std::expected<std::optional<UpdateInfo>, UpdaterError> Updater::check() const {
    auto response =
        http_get(endpoint_, "application/json", context_.transport, context_.transport.max_manifest_bytes);
    if (!response) return std::unexpected(from_http(std::move(response.error())));
    // 204 means there is no update. It must be tested before the range below, which would accept
    // it and pass its body on as a manifest.
    if (response->status == 204) return std::optional<UpdateInfo>{};
    if (response->status < 200 || response->status > 299)
        return std::unexpected(
            UpdaterError{UpdaterError::Kind::other, "Could not fetch a valid release JSON from the remote"});
    auto update = evaluate_manifest(response->body, current_, platform_key());
    if (!update) return std::unexpected(UpdaterError{UpdaterError::Kind::other, std::move(update.error())});
    return std::move(*update);
}

std::expected<std::string, UpdaterError> Updater::download(const UpdateInfo& update,
                                                           const ChunkCallback& on_chunk) const {
    PackageBuffer buffer(signature_is_prehashed(update.signature));
    auto response = http_get(update.url, "application/octet-stream", context_.transport,
                             context_.transport.max_package_bytes, on_chunk, &buffer);
    if (!response) return std::unexpected(from_http(std::move(response.error())));
    if (response->status < 200 || response->status > 299)
        return std::unexpected(UpdaterError{UpdaterError::Kind::download_status,
                                            fmt::format("`Download request failed with status: {} {}`",
                                                        response->status, reason_phrase(response->status))});
    std::string package = buffer.take();
    const auto& digest = buffer.digest();
    // Verification comes before the only successful return, so a package that fails it never
    // reaches the caller. The digest pointer is null when the buffer holds none.
    if (auto verified = verify_minisign(context_.settings.public_key, update.signature, package,
                                        digest ? &*digest : nullptr);
        !verified)
        return std::unexpected(UpdaterError{UpdaterError::Kind::other, std::move(verified.error())});
    return package;
}

std::expected<void, std::string> Updater::install(std::string_view verified_bytes) const {
    return install_package(verified_bytes, InstallSteps{.installer_args = context_.settings.installer_args,
                                                        .base_dir = context_.download_dir,
                                                        .before_exit = context_.before_exit,
                                                        .exit = context_.exit});
}

std::expected<Updater, std::string> build_updater(const UpdaterContext& context, std::string_view channel) {
    std::string endpoint = context.settings.endpoint_template;
    // The 9 is the length of "{channel}". Only the first occurrence is replaced, and a template
    // without one is used as it stands; the scheme is checked afterwards, on the final endpoint.
    if (auto at = endpoint.find("{channel}"); at != std::string::npos) endpoint.replace(at, 9, channel);
    auto scheme = url_scheme(endpoint);
    if (!scheme) return std::unexpected(fmt::format("Invalid updater endpoint: {}", scheme.error()));
    if (*scheme != "https")
        return std::unexpected(
            fmt::format("Failed to set updater endpoints: the endpoint `{}` does not use https", endpoint));
    auto current = parse_version(context.current_version);
    if (!current)
        return std::unexpected(fmt::format("Failed to build updater: invalid application version `{}`: {}",
                                           context.current_version, current.error()));
    if (context.settings.public_key.empty())
        return std::unexpected(std::string("Failed to build updater: the updater public key is not set"));
    return Updater(context, std::move(endpoint), std::move(*current));
}

}  // namespace corvane::updater
