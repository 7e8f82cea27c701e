/*
 * Copies the packaged updater settings into settings_ during setup, so settings() is empty before
 * that.
 */
#include "framework/plugins/updater/updater.hpp"

namespace corvane::fw::plugins {

std::expected<void, std::string> Updater::setup(const AppHandle& app) {
    // value() returns a copy, which this reference keeps alive until setup ends.
    const Json& packaged = app.context().plugins.value("updater", Json::object());
    settings_.endpoints = json_strings(packaged.value("endpoints", Json::array()));
    settings_.pubkey = packaged.value("pubkey", "");
    settings_.installer_args =
        json_strings(packaged.value("windows", Json::object()).value("installerArgs", Json::array()));
    // Checked last, so settings_ is already filled when setup fails.
    if (settings_.pubkey.empty()) return std::unexpected("the packaged updater settings have no public key");
    return {};
}

std::unique_ptr<Plugin> updater() {
    return std::make_unique<Updater>();
}

}  // namespace corvane::fw::plugins
