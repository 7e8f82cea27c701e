/*
 * Makes minisign keys and signature files for tests in two ways: in memory with libsodium, and by
 * running the minisign tool on files in a temporary folder. Either way a key is made first, and
 * signing with it takes the data and a SigForm and returns the signature file's text.
 */
#include "tests/updater/signing.hpp"

#include <sodium.h>

#include <stdexcept>

#include "tests/updater/test_tools.hpp"

namespace corvane::updater::testing {

namespace {
std::string bytes(const unsigned char* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}
}  // namespace

std::string SodiumKey::public_key_file() const {
    // The encoded part is 2 + 8 + 32 = 42 bytes, which gives 56 base64 characters without padding.
    return "untrusted comment: minisign public key\n" +
           base64("Ed" + bytes(id.data(), 8) + bytes(pk.data(), 32)) + "\n";
}

SodiumKey make_sodium_key() {
    // A repeated call returns 1, not an error, so each key can run this again.
    if (sodium_init() < 0) throw std::runtime_error("sodium_init");
    SodiumKey k;
    crypto_sign_keypair(k.pk.data(), k.sk.data());
    randombytes_buf(k.id.data(), k.id.size());
    return k;
}

std::string sodium_signature_file(const SodiumKey& key, std::string_view data, SigForm form,
                                  std::string_view trusted_comment) {
    unsigned char sig[crypto_sign_BYTES];
    // The prehashed form signs the 64-byte unkeyed BLAKE2b hash of the data, the legacy form the
    // data itself.
    if (form == SigForm::prehashed) {
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()),
                           data.size(), nullptr, 0);
        crypto_sign_detached(sig, nullptr, hash, sizeof hash, key.sk.data());
    } else {
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                             key.sk.data());
    }
    // The second signature covers the first one's 64 raw bytes and the comment's text, without the
    // "trusted comment: " label or the newline. Changing either part makes it invalid.
    std::string global_message = bytes(sig, sizeof sig) + std::string(trusted_comment);
    unsigned char global[crypto_sign_BYTES];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), key.sk.data());
    std::string alg = form == SigForm::prehashed ? "ED" : "Ed";
    return "untrusted comment: signature from test key\n" +
           base64(alg + bytes(key.id.data(), 8) + bytes(sig, 64)) +
           "\ntrusted comment: " + std::string(trusted_comment) + "\n" + base64(bytes(global, 64)) + "\n";
}

MinisignToolKey make_minisign_tool_key() {
    MinisignToolKey k;
    k.dir = make_temp_dir("corvane-minisign");
    k.cleanup = remove_when_done(k.dir);
    auto pub = k.dir / "key.pub";
    // With -W the key gets no password, so the tool has nothing to ask for on its empty stdin.
    run_tool({"minisign", "-G", "-W", "-p", pub.string(), "-s", (k.dir / "key.sec").string()});
    k.public_key_file = read_file(pub);
    return k;
}

std::string MinisignToolKey::sign(std::string_view data, SigForm form) const {
    // The names are fixed, so a later call overwrites these files; texts already returned stay as
    // they were.
    auto file = dir / "package";
    auto sig = dir / "package.minisig";
    write_file(file, data);
    std::vector<std::string> argv{"minisign", "-S",          "-s", (dir / "key.sec").string(),
                                  "-m",       file.string(), "-x", sig.string(),
                                  "-t",       "test package"};
    if (form == SigForm::legacy) argv.push_back("-l");
    run_tool(argv);
    return read_file(sig);
}

}  // namespace corvane::updater::testing
