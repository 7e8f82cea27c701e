/*
 * Checks the updater's signature verification, its strict base64 decoder and its reading of a
 * URL's scheme. The signature tests run on fixed keys and signatures, both over the same short
 * package, and expect a changed package and a wrong key to give different errors.
 */
#include <gtest/gtest.h>

#include "src/updater/crypto.hpp"
#include "src/updater/http_client.hpp"
#include "src/updater/minisign.hpp"
#include "src/updater/package_buffer.hpp"

namespace corvane::updater {
namespace {

// Made once with the minisign tool for these tests; the private half was thrown away.
constexpr std::string_view kKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNkI3OUJFMTY3RTYwRUFCMgpSV1N5Nm1CK0ZyNTVhenJvNzJ0WWgx"
    "ZU5ZRno2bEpVRVlFNk94amNvU0t3LzFGS2dWVmQrYnFYaQo=";
constexpr std::string_view kOtherKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMTIyNUZDODE5OEYzRkI5QgpSV1NiKy9PWWdmd2xFazY1eHFQbVpE"
    "L3VTK1BxMmFZNWF0ZG1keDVlT0dJMUQzb2Z4ZmFwUWdDdAo=";
constexpr std::string_view kPrehashed =
    "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUlVTeTZtQitGcjU1YXgrWFVBSGFWaUI1"
    "YWxsRngyZUs2MG1aM3JYazRmWGFxNFpNSG9lakh5Q3I0R3QwSW1DMjk1NzZKbWVhdWlzVm5JZDRBZkNteWh1c3h4L09HOXJiR1FjPQp0"
    "cnVzdGVkIGNvbW1lbnQ6IHRpbWVzdGFtcDoxIGZpbGU6cGtnCjQzYml2WWpaZWxIY2cyaCtyUnM1NlV0MllXSXlSQVIxSHMwdktvZnZ2"
    "RlZrYmtJd2tXa01OMVRpaFM1a2dDbHVqOG5EQU11V09CSEF0RGl4U01KaUJBPT0K";
constexpr std::string_view kLegacy =
    "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUldTeTZtQitGcjU1YXhYYm9sanpCUFpm"
    "b3p5ekJpdVJqY0FmWnJ6cTl5OEZ5azB4MXBZRUFaMDVVdnVGVUpNRFhMeWJKWHVuYXd0NS82ZmdqV21zeHNsK09sYXlHR3gvS1FjPQp0"
    "cnVzdGVkIGNvbW1lbnQ6IHRpbWVzdGFtcDoxIGZpbGU6cGtnCmJTN2xQYzFKaHllZm9ZTUJLUmYvMnRqWUE5YnhGQXNSc1g3V3BsTUlr"
    "UVVhMEQzMXZMUkJ3UnNERTd4aDRTMXpZamEwSjh2VUtGVjFabTRuK1NmU0J3PT0K";
// Both signatures cover these exact 26 bytes, line feed included. With the private key gone,
// changing the text means making new keys and signatures too.
constexpr std::string_view kPackage = "Corvane IX update package\n";

TEST(Signature, TheWindowsCryptoLibraryChecksBothForms) {
    for (auto signature : {kPrehashed, kLegacy}) {
        EXPECT_TRUE(verify_minisign(kKey, signature, kPackage));
        // Only the last letter differs, so the length is unchanged and the content alone must
        // cause the failure.
        auto tampered = verify_minisign(kKey, signature, "Corvane IX update packagE\n");
        ASSERT_FALSE(tampered);
        EXPECT_EQ(tampered.error(), "The signature verification failed");
        // A minisign signature carries the id of its key, which lets a wrong key be told apart
        // from a bad signature.
        auto other = verify_minisign(kOtherKey, signature, kPackage);
        ASSERT_FALSE(other);
        EXPECT_EQ(other.error(), "The signature was created with a different key than the one provided");
    }
    EXPECT_TRUE(signature_is_prehashed(kPrehashed));
    EXPECT_FALSE(signature_is_prehashed(kLegacy));

    // The digest computed while the package arrives serves the prehashed form.
    PackageBuffer buffer(true);
    buffer.expect(kPackage.size());
    // Arrives as 5 and then 21 bytes, so the digest has to carry on across the pieces. It must
    // also still be readable after take() has handed out the bytes.
    buffer.append(kPackage.substr(0, 5));
    buffer.append(kPackage.substr(5));
    const std::string bytes = buffer.take();
    ASSERT_TRUE(buffer.digest());
    EXPECT_TRUE(verify_minisign(kKey, kPrehashed, bytes, &*buffer.digest()));
}

TEST(Signature, Base64AsTheUpdaterReadsIt) {
    const std::vector<std::pair<std::string_view, std::string>> good = {
        {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Zm9vYmFy", "foobar"}};
    for (const auto& [text, bytes] : good) {
        auto decoded = decode_base64(text);
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes);
    }
    // The number is the offset the decoder reports. "Zm9v!" fails at the stray character, index 4,
    // and "Z" at its end, index 1. "Zh==" has the right padding, but h is 100001 in binary and its
    // last four bits, unused after one byte, must be zero; the error is placed at the padding,
    // index 2. Padding that is short, too long or followed by more text is reported there as well.
    const std::vector<std::pair<std::string_view, std::size_t>> bad = {
        {"Zm9v!", 4}, {"Zg=", 2}, {"Zh==", 2}, {"Zg===", 2}, {"Z", 1}, {"Zg==Zg==", 2}};
    for (const auto& [text, offset] : bad) {
        auto decoded = decode_base64(text);
        ASSERT_FALSE(decoded) << text;
        EXPECT_EQ(decoded.error(), offset) << text;
    }
}

TEST(Transport, ReadsTheSchemeOfAnEndpoint) {
    EXPECT_EQ(url_scheme("https://releases.example/unstable/latest.json"), "https");
    EXPECT_EQ(url_scheme("http://127.0.0.1:48443/x"), "http");
    // Text without a scheme gives an empty result, not a guess.
    EXPECT_FALSE(url_scheme("not a url"));
}

}  // namespace
}  // namespace corvane::updater
