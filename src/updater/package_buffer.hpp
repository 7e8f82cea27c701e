#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

struct evp_md_ctx_st;

namespace corvane::updater {

using PackageDigest = std::array<unsigned char, 64>;  // BLAKE2b-512

// The digest of the whole of bytes in one go; nothing when the hash library fails.
std::optional<PackageDigest> package_digest(std::string_view bytes);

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
    struct HashFree {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, HashFree> hash_;
    std::optional<PackageDigest> digest_;
};

}  // namespace corvane::updater
