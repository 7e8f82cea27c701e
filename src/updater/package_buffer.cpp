#include "src/updater/package_buffer.hpp"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>

namespace corvane::updater {
PackageBuffer::~PackageBuffer() {
    stop_helpers(false);
}

void PackageBuffer::expect(std::uint64_t total) {
    if (prefault_.joinable() || hasher_.joinable() || total == 0) return;
    bytes_.reserve(total);
#ifdef MADV_POPULATE_WRITE
    prefault_ = std::thread([this] {
        auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        auto begin = (reinterpret_cast<std::uintptr_t>(bytes_.data()) + page - 1) & ~(page - 1);
        auto end = (reinterpret_cast<std::uintptr_t>(bytes_.data()) + bytes_.capacity()) & ~(page - 1);
        // Faults pages in without touching their content, so it may run beside the writer; in steps, so
        // the writer's own faults are never queued behind one long call.
        constexpr std::uintptr_t step = 4u << 20;
        for (auto at = begin; at < end && !(published_.load(std::memory_order_relaxed) & kDone); at += step)
            if (madvise(reinterpret_cast<void*>(at), std::min(step, end - at), MADV_POPULATE_WRITE) != 0)
                return;
    });
#endif
    if (!want_digest_) return;
    hash_ = std::make_unique<Blake2b512>();
    if (!hash_->ready()) {
        hash_.reset();
        return;
    }
    hasher_ = std::thread([this] {
        while (true) {
            std::uint64_t seen = published_.load(std::memory_order_acquire);
            std::size_t available = seen & ~kDone;
            if (available == hashed_) {
                if (seen & kDone) return;
                published_.wait(seen, std::memory_order_acquire);
                continue;
            }
            hash_->update(reinterpret_cast<const unsigned char*>(bytes_.data()) + hashed_,
                          available - hashed_);
            hashed_ = available;
        }
    });
}

void PackageBuffer::append(std::string_view bytes) {
    // Growing past the claimed memory would move it under the helpers.
    if (bytes_.size() + bytes.size() > bytes_.capacity()) stop_helpers(false);
    bytes_.append(bytes);
    if (hasher_.joinable()) {
        published_.store(bytes_.size(), std::memory_order_release);
        published_.notify_one();
    }
}

void PackageBuffer::stop_helpers(bool complete) {
    published_.fetch_or(kDone, std::memory_order_release);
    if (prefault_.joinable()) prefault_.join();
    if (hasher_.joinable()) {
        published_.notify_one();
        hasher_.join();
        // A digest only counts when it covers the whole package.
        if (complete && hashed_ == bytes_.size()) digest_ = hash_->finish();
    }
}

std::string PackageBuffer::take() {
    stop_helpers(true);
    return std::move(bytes_);
}

}  // namespace corvane::updater
