#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "framework/core/json.hpp"

namespace corvane::fw {

// The arguments of a call: normally a JSON object, or a raw byte body.
using InvokeBody = std::variant<Json, std::vector<std::uint8_t>>;

// One call from the page. Copies share the call; only the first answer reaches the page.
class Invocation {
  public:
    using Responder = std::function<void(bool ok, Json value)>;

    Invocation(std::string command, InvokeBody body, Responder responder);

    const std::string& command() const;
    const InvokeBody& body() const;

    void resolve(Json value) const;
    void reject(const std::string& message) const;
    bool answered() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace corvane::fw
