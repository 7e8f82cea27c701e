/*
 * Keeps a call's data and its responder in one shared object, where an atomic flag lets resolve
 * and reject run the responder at most once between them, even from different threads.
 */
#include "framework/core/invocation.hpp"

#include <atomic>

namespace corvane::fw {

struct Invocation::Shared {
    std::string command;
    InvokeBody body;
    Responder responder;
    std::string window;
    std::atomic<bool> answered{false};
};

Invocation::Invocation(std::string command, InvokeBody body, Responder responder, std::string window)
    : shared_(std::make_shared<Shared>()) {
    shared_->window = std::move(window);
    shared_->command = std::move(command);
    shared_->body = std::move(body);
    shared_->responder = std::move(responder);
}

const std::string& Invocation::command() const {
    return shared_->command;
}
const InvokeBody& Invocation::body() const {
    return shared_->body;
}
const std::string& Invocation::window() const {
    return shared_->window;
}

void Invocation::resolve(Json value) const {
    // exchange returns the old flag, so just the first caller sees false; later answers are
    // ignored. The flag is set before the responder runs, so answered() can be true while it is
    // still working.
    if (!shared_->answered.exchange(true)) shared_->responder(true, std::move(value));
}

void Invocation::reject(const std::string& message) const {
    if (!shared_->answered.exchange(true)) shared_->responder(false, Json(message));
}

bool Invocation::answered() const {
    return shared_->answered.load();
}

}  // namespace corvane::fw
