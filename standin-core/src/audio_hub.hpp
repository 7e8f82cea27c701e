#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "peers.hpp"

namespace standin {

// Streams PCM s16le mono 16 kHz to every /ws/audio client, paced in real time.
class AudioHub {
  public:
    static constexpr int kRate = 16000;
    static constexpr int kFrameSamples = 320;  // 20 ms

    explicit AudioHub(boost::asio::io_context& io) : timer_(io) {}
    void add(const std::shared_ptr<Peer>& peer) { peers_.insert(peer); }
    void remove(const std::shared_ptr<Peer>& peer) { peers_.erase(peer); }
    void close_all(int code);

    // Queues `samples` samples of a sine tone (amplitude 0.3, 10 ms fades) in 20 ms frames.
    void tone(int samples, double freq = 440.0);
    void tone_ms(int ms, double freq = 440.0) { tone(ms * kRate / 1000, freq); }
    void gap(int ms);
    void raw_frame(std::string bytes);
    void text_frame(std::string text);
    // Runs once everything queued before it has gone out.
    void then(std::function<void()> done);
    // Drops what has not gone out yet; pending `then` steps still run.
    void stop();
    bool idle() const { return queue_.empty() && !running_; }

  private:
    struct Gap {
        int ms;
    };
    struct Text {
        std::string text;
    };
    struct Frame {
        std::string bytes;
    };
    using Item = std::variant<Frame, Gap, Text, std::function<void()>>;
    void pump();
    void send_binary(const std::string& bytes);

    boost::asio::steady_timer timer_;
    std::set<std::shared_ptr<Peer>> peers_;
    std::deque<Item> queue_;
    bool running_ = false;
};

std::string pcm_tone(int samples, double freq);

}  // namespace standin
