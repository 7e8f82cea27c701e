/*
 * Sends generated sound, text and pauses to the connected peers at about the speed they would
 * play. Producers append items to one queue and call pump, which sends until an item needs time,
 * then returns and lets a timer resume it. Callbacks travel in the same queue, so they run after
 * the sound queued before them. The peers are shared by sending and closing, and both walk a copy
 * of the set.
 */
#include "audio_hub.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace standin {

std::string pcm_tone(int samples, double freq) {
    std::string out(static_cast<size_t>(samples) * 2, '\0');
    const int fade = AudioHub::kRate / 100;  // 10 ms
    for (int i = 0; i < samples; ++i) {
        double gain = 1.0;
        // Fading in and out starts and ends the tone at zero, which avoids clicks. In a tone
        // shorter than both fades, the lower of the two gains wins.
        if (i < fade) gain = static_cast<double>(i) / fade;
        if (samples - 1 - i < fade) gain = std::min(gain, static_cast<double>(samples - 1 - i) / fade);
        double v = 0.3 * gain * std::sin(2.0 * std::numbers::pi * freq * i / AudioHub::kRate);
        auto s = static_cast<std::int16_t>(std::lround(v * 32767.0));
        // Low byte first. The peak is 0.3 * 32767, about 9830 or 0x2666, which is stored as 66 26.
        out[2 * i] = static_cast<char>(s & 0xff);
        out[2 * i + 1] = static_cast<char>((s >> 8) & 0xff);
    }
    return out;
}

void AudioHub::close_all(int code) {
    std::vector<std::shared_ptr<Peer>> copy(peers_.begin(), peers_.end());
    // Cleared before closing, so the set is already empty if a close leads back here; the copy
    // keeps the peers alive meanwhile.
    peers_.clear();
    for (auto& p : copy) p->close(code);
}

void AudioHub::tone(int samples, double freq) {
    std::string pcm = pcm_tone(samples, freq);
    const size_t frame_bytes = kFrameSamples * 2;
    // The last frame may be shorter than the others; pump times it by its real length.
    for (size_t at = 0; at < pcm.size(); at += frame_bytes)
        queue_.emplace_back(Frame{pcm.substr(at, frame_bytes)});
    pump();
}

void AudioHub::gap(int ms) {
    queue_.emplace_back(Gap{ms});
    pump();
}

void AudioHub::raw_frame(std::string bytes) {
    queue_.emplace_back(Frame{std::move(bytes)});
    pump();
}

void AudioHub::text_frame(std::string text) {
    queue_.emplace_back(Text{std::move(text)});
    pump();
}

void AudioHub::then(std::function<void()> done) {
    queue_.emplace_back(std::move(done));
    pump();
}

// Drops unsent sound, text and gaps but keeps callbacks in order, so code waiting for the end
// still hears of it. A running timer isn't cancelled; the callbacks run when it fires.
void AudioHub::stop() {
    std::deque<Item> kept;
    for (auto& item : queue_)
        if (std::holds_alternative<std::function<void()>>(item)) kept.push_back(std::move(item));
    queue_ = std::move(kept);
}

void AudioHub::send_binary(const std::string& bytes) {
    std::vector<std::shared_ptr<Peer>> copy(peers_.begin(), peers_.end());  // a peer may close while we walk
    for (const auto& p : copy) p->send_binary(bytes);
}

void AudioHub::pump() {
    // The timer's handler will continue the queue, so an item added during a wait just stays in
    // line.
    if (running_) return;
    while (!queue_.empty()) {
        // Taken out before it is handled, because a callback may itself add items or call stop().
        Item item = std::move(queue_.front());
        queue_.pop_front();
        int wait_ms = 0;
        if (auto* frame = std::get_if<Frame>(&item)) {
            send_binary(frame->bytes);
            // Two bytes make a sample, so kRate / 100 samples wait 10 ms. A frame under 1 ms
            // rounds down to 0 and the loop goes straight on.
            wait_ms = static_cast<int>(frame->bytes.size() / 2 * 1000 / kRate);
        } else if (auto* g = std::get_if<Gap>(&item)) {
            wait_ms = g->ms;
        } else if (auto* t = std::get_if<Text>(&item)) {
            std::vector<std::shared_ptr<Peer>> copy(peers_.begin(), peers_.end());
            for (const auto& p : copy) p->send_text(t->text);
        } else {
            std::get<std::function<void()>>(item)();
        }
        if (wait_ms > 0) {
            running_ = true;
            timer_.expires_after(std::chrono::milliseconds(wait_ms));
            timer_.async_wait([this](const boost::system::error_code& ec) {
                running_ = false;
                if (!ec) pump();
            });
            return;
        }
    }
}

}  // namespace standin
