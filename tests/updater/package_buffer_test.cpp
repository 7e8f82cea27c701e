/*
 * Feeds PackageBuffer a known byte pattern in small pieces and compares the bytes and digest it
 * returns with a hash computed in one go. The cases vary the announced size, since that decides
 * whether a digest is available at the end.
 */
#include "src/updater/package_buffer.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

namespace corvane::updater {
namespace {

// The null key of length 0 selects the unkeyed hash, and d.size() sets the output length.
PackageDigest blake2b(std::string_view data) {
    PackageDigest d{};
    crypto_generichash(d.data(), d.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    return d;
}

// Without the shifted term the bytes would repeat every 256 positions, and swapped blocks could go
// unnoticed.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 + (i >> 9));
    return s;
}

void feed(PackageBuffer& buffer, std::string_view data, std::size_t piece) {
    for (std::size_t at = 0; at < data.size(); at += piece) buffer.append(data.substr(at, piece));
}

TEST(PackageBuffer, DigestCoversExactlyTheBytesReceived) {
    ASSERT_GE(sodium_init(), 0);
    std::string data = pattern(3'000'017);
    struct Case {
        std::string name;
        std::uint64_t announced;  // 0: no size known
        bool want_digest;
        bool digest_expected;
    };
    // Receiving more than announced loses the digest; receiving less keeps it.
    for (const auto& c : std::vector<Case>{{"announced size", data.size(), true, true},
                                           {"no size known", 0, true, false},
                                           {"more than announced", data.size() - 1000, true, false},
                                           {"less than announced", data.size() + 1000, true, true},
                                           {"legacy signature needs none", data.size(), false, false}}) {
        SCOPED_TRACE(c.name);
        PackageBuffer buffer(c.want_digest);
        if (c.announced) buffer.expect(c.announced);
        // Pieces of 4099 bytes drift against power-of-two block borders.
        feed(buffer, data, 4099);
        EXPECT_EQ(buffer.take(), data);
        ASSERT_EQ(buffer.digest().has_value(), c.digest_expected);
        if (c.digest_expected) {
            EXPECT_EQ(*buffer.digest(), blake2b(data));
        }
    }
}

// Has no assertion: it passes when the destructor returns with 1,000 of 1,048,576 bytes received.
TEST(PackageBuffer, DroppedMidwayJoinsItsHelpers) {
    PackageBuffer buffer(true);
    buffer.expect(1 << 20);
    buffer.append(pattern(1000));
}

}  // namespace
}  // namespace corvane::updater
