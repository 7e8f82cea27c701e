#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/app.hpp"
#include "src/asset_server/asset_server.hpp"

namespace corvane {

// The local asset server as a plugin: started while the application is built and kept for the
// rest of the process. A failed bind is remembered so the window does not load whatever else
// answers on the port.
class Localhost final : public fw::Plugin {
  public:
    Localhost(std::uint16_t port, const AssetTable& assets) : port_(port), assets_(assets) {}
    std::string_view name() const override { return "localhost"; }
    std::expected<void, std::string> setup(const fw::AppHandle& app) override;
    const std::optional<std::string>& bind_error() const { return bind_error_; }

  private:
    std::uint16_t port_;
    const AssetTable& assets_;
    std::unique_ptr<asset_server::AssetServer> server_;
    std::optional<std::string> bind_error_;
};

// The asset table must outlive the plugin (the embedded table lives as long as the program).
std::unique_ptr<fw::Plugin> build_localhost_plugin(std::uint16_t port, const AssetTable& assets);

}  // namespace corvane
