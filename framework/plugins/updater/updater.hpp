#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/core/app.hpp"

namespace corvane::fw::plugins {

// The updater's packaged settings; the updater itself is built from them per check.
struct UpdaterSettings {
    std::vector<std::string> endpoints;  // templates; "{channel}" is filled in per check
    std::string pubkey;                  // minisign public key, base64 of the key file
    std::vector<std::string> installer_args;
};

// Holds the updater's packaged settings for the program's updater. It grants the page nothing.
class Updater final : public Plugin {
  public:
    std::string_view name() const override { return "updater"; }
    std::expected<void, std::string> setup(const AppHandle& app) override;
    const UpdaterSettings& settings() const { return settings_; }

  private:
    UpdaterSettings settings_;
};

std::unique_ptr<Plugin> updater();

}  // namespace corvane::fw::plugins
