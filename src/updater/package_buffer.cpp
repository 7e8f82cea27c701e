#include "src/updater/package_buffer.hpp"

#include <openssl/evp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace corvane::updater {
namespace {

// The whole pages inside the buffer's claimed memory.
std::pair<std::uintptr_t, std::uintptr_t> whole_pages(const std::string& bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
    return {(start + page - 1) & ~(page - 1), (start + bytes.capacity()) & ~(page - 1)};
}

}  // namespace

std::optional<PackageDigest> package_digest(std::string_view bytes) {
    PackageDigest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_blake2b512(), nullptr) != 1 ||
        length != digest.size())
        return std::nullopt;
    return digest;
}

void PackageBuffer::HashFree::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

PackageBuffer::~PackageBuffer() {
    stop_helpers(false);
}

void PackageBuffer::expect(std::uint64_t total) {
    if (prefault_.joinable() || hasher_.joinable() || total == 0) return;
    bytes_.reserve(total);
#ifdef MADV_POPULATE_WRITE
    prefault_ = std::thread([this] {
        const auto [begin, end] = whole_pages(bytes_);
        // Faults pages in without touching their content, so it may run beside the writer; in steps, so
        // the writer's own faults are never queued behind one long call.
        constexpr std::uintptr_t step = 4u << 20;
        for (auto at = begin; at < end && !(published_.load(std::memory_order_relaxed) & kDone); at += step)
            if (madvise(reinterpret_cast<void*>(at), std::min(step, end - at), MADV_POPULATE_WRITE) != 0)
                return;
    });
#endif
    if (!want_digest_) return;
    // The signature's BLAKE2b-512 from the library that computes it fastest here (twice as fast as the
    // signature library's): the hasher is what bounds the download when the network is quick.
    hash_.reset(EVP_MD_CTX_new());
    if (!hash_ || EVP_DigestInit_ex(hash_.get(), EVP_blake2b512(), nullptr) != 1) {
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
            if (EVP_DigestUpdate(hash_.get(), bytes_.data() + hashed_, available - hashed_) != 1) return;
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
        PackageDigest d{};
        unsigned int length = 0;
        if (complete && hashed_ == bytes_.size() && EVP_DigestFinal_ex(hash_.get(), d.data(), &length) == 1 &&
            length == d.size())
            digest_ = d;
    }
}

std::string PackageBuffer::take() {
    stop_helpers(true);
    return std::move(bytes_);
}

}  // namespace corvane::updater
