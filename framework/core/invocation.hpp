#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/json.hpp"

namespace corvane::fw {

// The arguments of a call: normally a JSON object, or a raw byte body.
using InvokeBody = std::variant<Json, std::vector<std::uint8_t>>;

// One call from the page. Copies share the call; only the first answer reaches the page.
class Invocation {
  public:
    using Responder = std::function<void(bool ok, Json value)>;

    // window: the label of the window whose page made the call (empty for the program's own calls).
    Invocation(std::string command, InvokeBody body, Responder responder, std::string window = {});

    const std::string& command() const;
    const InvokeBody& body() const;
    const std::string& window() const;

    void resolve(Json value) const;
    void reject(const std::string& message) const;
    bool answered() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace corvane::fw
