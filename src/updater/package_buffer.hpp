#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "src/updater/crypto.hpp"

namespace corvane::updater {

// The package as it arrives. With a known size the memory is claimed up front and faulted in, and the
// digest of a prehashed signature is computed, both on helper threads, so the receiving thread only copies.
class PackageBuffer {
  public:
    explicit PackageBuffer(bool want_digest) : want_digest_(want_digest) {}
    ~PackageBuffer();
    PackageBuffer(const PackageBuffer&) = delete;
    PackageBuffer& operator=(const PackageBuffer&) = delete;

    void expect(std::uint64_t total);
    void append(std::string_view bytes);
    std::size_t size() const { return bytes_.size(); }

    // Ends the helpers; the digest is there when it was wanted and covered every byte.
    std::string take();
    const std::optional<PackageDigest>& digest() const { return digest_; }

  private:
    void stop_helpers(bool complete);
    static constexpr std::uint64_t kDone = 1ull << 63;

    bool want_digest_;
    std::string bytes_;
    std::atomic<std::uint64_t> published_{0};  // bytes ready for the hasher, kDone once no more come
    std::thread prefault_;
    std::thread hasher_;
    std::size_t hashed_ = 0;  // owned by the hasher until it is joined
    std::unique_ptr<Blake2b512> hash_;
    std::optional<PackageDigest> digest_;
};

}  // namespace corvane::updater
