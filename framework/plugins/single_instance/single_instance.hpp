#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/app.hpp"
#include "platform/single_instance.hpp"

namespace corvane::fw::plugins {

using SecondInstanceHandler =
    std::function<void(const AppHandle& app, std::vector<std::string> args, std::string cwd)>;

// Keeps one running instance per user: a later start hands its working directory and arguments
// to the first (on_second instance runs on the first's main thread) and ends with exit code 0.
// Once the first begins to exit it takes no more starts: a later start then waits for it to be
// gone and is the first itself.
class SingleInstance final : public Plugin {
  public:
    explicit SingleInstance(SecondInstanceHandler on_second) : on_second_(std::move(on_second)) {}
    std::string_view name() const override { return "single-instance"; }
    std::expected<void, std::string> setup(const AppHandle& app) override;
    void on_run_event(const AppHandle& app, const RunEvent& event) override;

  private:
    SecondInstanceHandler on_second_;
    std::unique_ptr<platform::FirstInstance> guard_;
};

std::unique_ptr<Plugin> single_instance(SecondInstanceHandler on_second);

}  // namespace corvane::fw::plugins
