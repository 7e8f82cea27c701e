/*
 * Verifies minisign signatures from base64-wrapped key and signature files. Both files are
 * unwrapped to text, split into lines and decoded into records of fixed size, which are then read
 * by offset. Two Ed25519 checks under the same key must pass: one over the data or its BLAKE2b-512
 * hash, and one over that signature joined with the trusted comment. The prehash query shares the
 * unpacking but verifies nothing, so it can run before the data exists.
 */
#include "src/updater/minisign.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/text/utf8.hpp"
#include "src/updater/crypto.hpp"

namespace corvane::updater {
namespace {

// Two algorithm bytes precede these parts, so a key record is 2 + 8 + 32 = 42 bytes and a
// signature record 2 + 8 + 64 = 74.
constexpr std::size_t kKeyIdBytes = 8;
constexpr std::size_t kPublicKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;
constexpr std::string_view kInvalidEncoding = "Invalid encoding in minisign data";
// The space at the end belongs to the prefix: what follows it is exactly the comment text that the
// global signature covers.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// The outer layer: the setting or manifest value is base64 of the file's text.
std::expected<std::string, std::string> decode_outer(std::string_view b64, std::string_view what) {
    auto bytes = decode_base64(b64);
    if (!bytes) return std::unexpected(fmt::format("Invalid base64 {} at offset {}", what, bytes.error()));
    std::string text(bytes->begin(), bytes->end());
    if (!text::is_valid_utf8(text))
        return std::unexpected(fmt::format("failed to decode base64 {} as UTF-8 text: {}", what, b64));
    return text;
}

// The lines are views into text, so the caller's string must outlive them. Blank lines are kept,
// but a final newline adds none: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto nl = text.find('\n');
        auto line = text.substr(0, nl);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// The exact size check is what lets callers index and compare the record without further bounds
// checks.
std::optional<std::vector<unsigned char>> decode_line(std::string_view line, std::size_t expected) {
    auto bytes = decode_base64(line);
    if (!bytes || bytes->size() != expected) return std::nullopt;
    return *bytes;
}

}  // namespace

// False covers the legacy form and any input that cannot be unpacked; the reason for a failure is
// only reported by verify_minisign. The comment lines are not looked at.
bool signature_is_prehashed(std::string_view signature_base64) {
    auto text = decode_outer(signature_base64, "signature");
    if (!text) return false;
    auto lines = lines_of(*text);
    if (lines.size() < 2) return false;
    auto sig = decode_line(lines[1], 2 + kKeyIdBytes + kSignatureBytes);
    return sig && (*sig)[0] == 'E' && (*sig)[1] == 'D';
}

std::expected<void, std::string> verify_minisign(std::string_view public_key_base64,
                                                 std::string_view signature_base64, std::string_view data,
                                                 const PackageDigest* data_digest) {
    // The decoded texts stay in locals until the end because the line views below point into them.
    auto key_text = decode_outer(public_key_base64, "public key");
    if (!key_text) return std::unexpected(key_text.error());
    auto sig_text = decode_outer(signature_base64, "signature");
    if (!sig_text) return std::unexpected(sig_text.error());

    // Public key file: an untrusted comment, then "Ed" || key id || Ed25519 key.
    auto key_lines = lines_of(*key_text);
    // The count is tested before the lines are indexed. Lines after the second are ignored.
    if (key_lines.size() < 2 || !key_lines[0].starts_with("untrusted comment:"))
        return std::unexpected(std::string(kInvalidEncoding));
    auto key = decode_line(key_lines[1], 2 + kKeyIdBytes + kPublicKeyBytes);
    if (!key) return std::unexpected(std::string(kInvalidEncoding));
    if ((*key)[0] != 'E' || (*key)[1] != 'd') return std::unexpected(std::string("Unexpected key algorithm"));

    // Signature file: untrusted comment, "Ed"/"ED" || key id || signature, trusted comment, global signature.
    auto sig_lines = lines_of(*sig_text);
    if (sig_lines.size() < 4 || !sig_lines[0].starts_with("untrusted comment:") ||
        !sig_lines[2].starts_with(kTrustedPrefix))
        return std::unexpected(std::string(kInvalidEncoding));
    auto sig = decode_line(sig_lines[1], 2 + kKeyIdBytes + kSignatureBytes);
    auto global = decode_line(sig_lines[3], kSignatureBytes);
    if (!sig || !global) return std::unexpected(std::string(kInvalidEncoding));
    // The two forms differ only in the case of the second letter.
    bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
    bool legacy = (*sig)[0] == 'E' && (*sig)[1] == 'd';
    if (!prehashed && !legacy) return std::unexpected(std::string("Unexpected signature algorithm"));
    // The key id sits right behind the algorithm bytes. Comparing it only gives a clearer error
    // for a wrong key; the proof is in the Ed25519 checks.
    if (std::memcmp(sig->data() + 2, key->data() + 2, kKeyIdBytes) != 0)
        return std::unexpected(
            std::string("The signature was created with a different key than the one provided"));

    // Both pointers skip 10 bytes and point into the key and sig vectors, which must stay
    // unchanged until the last check.
    const unsigned char* pk = key->data() + 2 + kKeyIdBytes;
    const unsigned char* signature = sig->data() + 2 + kKeyIdBytes;
    bool verified;
    if (prehashed) {
        PackageDigest hash{};
        // A given digest is used as it is and data is not read, so the caller must have computed
        // it over the very same bytes.
        if (data_digest) {
            hash = *data_digest;
        } else {
            Blake2b512 hasher;
            if (!hasher.ready())
                return std::unexpected(std::string("failed to initialise the crypto library"));
            hasher.update(reinterpret_cast<const unsigned char*>(data.data()), data.size());
            hash = hasher.finish();
        }
        verified = ed25519_verify(signature, hash.data(), hash.size(), pk);
    } else {
        // The legacy form signs the raw bytes, so a given digest has no effect here.
        verified =
            ed25519_verify(signature, reinterpret_cast<const unsigned char*>(data.data()), data.size(), pk);
    }
    if (!verified) return std::unexpected(std::string("The signature verification failed"));

    // The global signature binds the trusted comment to this signature.
    auto trusted = sig_lines[2].substr(kTrustedPrefix.size());
    // The signed message is the 64 signature bytes followed directly by the comment, without its
    // line ending: a 20-byte comment makes 84 bytes. Changing this order would make every genuine
    // file fail.
    std::vector<unsigned char> signed_comment(signature, signature + kSignatureBytes);
    signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
    if (!ed25519_verify(global->data(), signed_comment.data(), signed_comment.size(), pk))
        return std::unexpected(std::string("The signature verification failed"));
    return {};
}

}  // namespace corvane::updater
