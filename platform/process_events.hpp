#pragma once
// What both process backends share: the queue that hands a child's events to its one receiver, the
// splitting of a pipe's bytes into lines, and the flag of a reported end.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/process.hpp"

namespace corvane::platform::process::detail {

// Set once the child's end has been handed to its channel.
class ReportedFlag {
  public:
    void mark() {
        {
            std::lock_guard lock(mutex_);
            reported_ = true;
        }
        signal_.notify_all();
    }
    bool wait_for(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return signal_.wait_for(lock, limit, [&] { return reported_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool reported_ = false;
};

// Events buffered for a slow receiver before the reader stops draining the pipes.
inline constexpr std::size_t queue_limit = 1024;

class EventQueue {
  public:
    using Deliver = std::move_only_function<void(std::optional<Event>)>;

    void receive(Deliver deliver) {
        std::unique_lock lock(mutex_);
        if (!events_.empty()) {
            auto event = std::move(events_.front());
            events_.pop_front();
            lock.unlock();
            room_.notify_one();
            deliver(std::move(event));
        } else if (closed_) {
            lock.unlock();
            deliver(std::nullopt);
        } else {
            pending_ = std::move(deliver);
        }
    }

    // The last event closes the channel in the same step, so that after handing it over the
    // reader never touches the receiver's executor again.
    void push(Event event, bool last = false) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return abandoned_ || events_.size() < queue_limit; });
        if (last) closed_ = true;
        if (abandoned_) return;
        if (pending_) {
            auto deliver = std::exchange(pending_, nullptr);
            lock.unlock();
            deliver(std::move(event));
        } else {
            events_.push_back(std::move(event));
        }
    }

    // The receiver is gone: the reader keeps draining the pipes but stops queueing.
    void abandon() {
        {
            std::lock_guard lock(mutex_);
            abandoned_ = true;
            events_.clear();
            pending_ = nullptr;
        }
        room_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<Event> events_;
    Deliver pending_;
    bool closed_ = false;
    bool abandoned_ = false;
};

// Splits one pipe's bytes into lines, cutting a line that outgrows max_line_bytes.
class LineSplitter {
  public:
    template <class Emit>
    void feed(std::string_view bytes, Emit&& emit) {
        while (!bytes.empty()) {
            auto newline = bytes.find('\n');
            auto piece = bytes.substr(0, newline);
            if (!discarding_) {
                auto room = max_line_bytes - partial_.size();
                if (piece.size() > room) {
                    partial_.append(piece.substr(0, room));
                    emit(cut_at_character(std::exchange(partial_, {})));
                    discarding_ = true;
                } else {
                    partial_.append(piece);
                }
            }
            if (newline == std::string_view::npos) return;
            if (!discarding_) emit(std::exchange(partial_, {}));
            discarding_ = false;
            bytes.remove_prefix(newline + 1);
        }
    }

    template <class Emit>
    void finish(Emit&& emit) {
        if (!partial_.empty() && !discarding_) emit(std::exchange(partial_, {}));
        partial_.clear();
    }

  private:
    // Drops a multi-byte character split by the cut instead of leaving half of it.
    static std::string cut_at_character(std::string line) {
        auto end = line.size();
        while (end > 0 && (static_cast<unsigned char>(line[end - 1]) & 0xC0) == 0x80) --end;
        if (end > 0 && static_cast<unsigned char>(line[end - 1]) >= 0xC0) {
            auto lead = static_cast<unsigned char>(line[end - 1]);
            std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (line.size() - (end - 1) < length) line.resize(end - 1);
        }
        return line;
    }

    std::string partial_;
    bool discarding_ = false;
};

}  // namespace corvane::platform::process::detail
