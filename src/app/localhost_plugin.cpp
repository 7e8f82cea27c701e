#include "src/app/localhost_plugin.hpp"

#include "platform/descriptors.hpp"

namespace corvane {

std::expected<void, std::string> Localhost::setup(const fw::AppHandle&) {
    asset_server::ServerOptions options;
    options.port = port_;
    auto server = asset_server::serve_assets(assets_, options);
    if (server)
        server_ = std::move(*server);
    else
        bind_error_ = server.error();
    // The server's sockets are opened inheritable; the web engine's processes and the core must
    // not keep the LAN-facing port open (or bound after this process has gone).
    platform::keep_open_descriptors_from_children();
    return {};
}

std::unique_ptr<fw::Plugin> build_localhost_plugin(std::uint16_t port, const AssetTable& assets) {
    return std::make_unique<Localhost>(port, assets);
}

}  // namespace corvane
