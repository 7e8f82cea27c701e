// The receiving side of a child's events, the same on every system.
#include "platform/process.hpp"
#include "platform/process_events.hpp"

namespace corvane::platform::process {

EventChannel::EventChannel(std::shared_ptr<detail::EventQueue> queue) : queue_(std::move(queue)) {}

EventChannel& EventChannel::operator=(EventChannel&& other) noexcept {
    if (this != &other) {
        if (queue_) queue_->abandon();
        queue_ = std::move(other.queue_);
    }
    return *this;
}

EventChannel::~EventChannel() {
    if (queue_) queue_->abandon();
}

void EventChannel::receive(detail::EventQueue& queue,
                           std::move_only_function<void(std::optional<Event>)> deliver) {
    queue.receive(std::move(deliver));
}

}  // namespace corvane::platform::process
