/*
 * Runs install_update against a local release server and checks what it logs, which files it
 * leaves and which error text it returns. Each test scripts a manifest and a package first, calls
 * install_update, then reads the recorded log and the download folder. InstallRun serves a script
 * that writes down its own arguments, while SignedPackage signs whatever bytes a test gives it
 * with one shared key. The installer runs as a process of its own and the exit is just a log
 * entry, so a test has to wait for the installer's output file before reading it.
 */
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/updater/harness.hpp"
#include "tests/updater/signing.hpp"
#include "tests/updater/test_tools.hpp"

namespace corvane::updater::testing {
namespace {

namespace fs = std::filesystem;

// The installer must get these in this order, since the end-to-end test compares its record with
// them line by line.
const std::vector<std::string> kArgs = {"/SILENT", "/NORESTART", "/FORCECLOSEAPPLICATIONS", "/RELAUNCH=1"};

// Lists folders as well as files, so an empty result also shows that no private folder was left
// behind.
std::vector<fs::path> entries(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path());
    return out;
}

// The index counts from zero and at() throws when it is past the last line. With "a\nb\n", index 1
// and "X" the result is "a\nX\n".
std::string replace_line(const std::string& text, std::size_t index, const std::string& line) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Text after the last newline is dropped, so the input has to end with one to be kept whole.
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    lines.at(index) = line;
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
}

// An installer run: the package served, signed as a case says, through install_update.
struct InstallRun {
    Harness h;
    fs::path record;
    fs::path mark;

    // The hook captures this, so the object has to stay where it was built; the mutex inside
    // Harness already rules out copies.
    explicit InstallRun(const std::string& key_file) : h(key_file) {
        record = h.downloads / "record.txt";
        mark = h.downloads / "hook.mark";
        // The mark file lets the script tell whether the hook ran before it. Logging goes through
        // print_out, which is why the entry reads "out: before_exit" here and plain "before_exit"
        // in tests that keep the harness's hook.
        h.ctx.before_exit = [this] {
            write_file(mark, "");
            h.ctx.print_out("before_exit");
        };
    }
    // The script text contains this run's own paths, so each run has different package bytes and
    // needs a signature made for exactly those.
    std::string installer() const { return fake_installer(record, mark); }
    // The served bytes and the signature come in separately, so a case can sign one package and
    // serve another. Both paths are scripted before the call because the server answers an
    // unscripted path with 404.
    std::expected<void, std::string> install(const std::string& served_package,
                                             const std::string& signature_file) {
        h.serve_manifest("3.2.16", "/pkg/installer", signature_file);
        h.server.script("/pkg/installer", {Reply{.body = served_package}});
        return install_update(h.ctx);
    }
};

TEST(InstallUpdate, EndToEndStopsTheCoreThenStartsTheInstallerAndExits) {
    static const auto key = make_minisign_tool_key();
    InstallRun run(key.public_key_file);
    // Both stores are filled beforehand so that the checks at the end can tell "left alone" from
    // "cleared".
    run.h.pending.set("9.9.9");
    run.h.last_error.set("earlier");
    // The padding pushes the body past 300,000 bytes, which the server sends in at least five
    // writes of up to 64 KiB, so the package is put together from several pieces.
    std::string package = run.installer() + std::string(300'000, '#') + "\n";
    ASSERT_TRUE(run.install(package, key.sign(package, SigForm::prehashed)));

    // How many progress events appear depends on timing, so they are left out of the exact
    // comparison and checked separately below.
    auto log = run.h.log_without_progress();
    EXPECT_EQ(log,
              (std::vector<std::string>{"event update-downloading \"3.2.16\"",
                                        "event update-installing \"3.2.16\"", "out: before_exit", "exit 0"}));
    // Just the last event is predictable: reaching the announced total always emits one, whatever
    // the time since the previous event.
    auto progress = run.h.progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back()["downloaded"], package.size());
    EXPECT_EQ(progress.back()["total"], package.size());
    EXPECT_EQ(progress.back()["percent"], 100);

    // The script may still be running when install_update returns, so the record is read after the
    // file has appeared.
    ASSERT_TRUE(wait_for_file(run.record));
    // The first line is what the script writes when it finds the mark, which proves that
    // before_exit had finished before the installer started.
    std::string expected = "hook-before\n";
    for (auto& a : kArgs) expected += a + "\n";
    EXPECT_EQ(read_file(run.record), expected);

    // The installer sat alone in a private folder.
    fs::path installer;
    // The folder's name is not fixed by the test, so the installer is found by its file name.
    for (auto& p : entries(run.h.downloads))
        if (p.filename() == "installer") installer = p;
    ASSERT_FALSE(installer.empty());
    struct stat st {};
    ASSERT_EQ(stat(installer.parent_path().c_str(), &st), 0);
    // The mask strips the file type bits from st_mode. What is left must give the owner full
    // access and nobody else any.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(installer.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(read_file(installer), package);

    // The manifest is requested first and the package second; a third request would mean a
    // needless retry or a second check.
    auto seen = run.h.server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].path, "/pkg/installer");
    EXPECT_EQ(seen[1].accept, "application/octet-stream");
    // The install's own check records nothing.
    EXPECT_EQ(run.h.pending.get(), "9.9.9");
    EXPECT_EQ(run.h.last_error.get(), "earlier");
}

// Each case combines a configured key, a way to sign and, for some, a change made to the package
// after signing. The tool cases and the libsodium cases check two independent signers against the
// same verifier, in both signature forms.
TEST(InstallUpdate, SignatureMatrix) {
    static const auto tool = make_minisign_tool_key();
    static const auto sodium = make_sodium_key();
    static const auto other = make_sodium_key();
    const std::string tool_key = tool.public_key_file, sodium_key = sodium.public_key_file();

    struct Case {
        std::string name;
        std::string key_file;
        std::function<std::string(const std::string& package)> signature;  // signature file text
        std::function<std::string(std::string package)> served;            // empty: served as signed
        // Unset means that the install has to succeed.
        std::optional<std::string> error;
        bool error_prefix = false;
    };
    // One bit in the middle changes while the length stays the same, so Content-Length still fits
    // and just the signature can reveal it.
    auto flip = [](std::string p) {
        p[p.size() / 2] ^= 0x01;
        return p;
    };
    std::vector<Case> cases = {
        {"tool, prehashed", tool_key, [&](auto& p) { return tool.sign(p, SigForm::prehashed); }},
        {"tool, legacy", tool_key, [&](auto& p) { return tool.sign(p, SigForm::legacy); }},
        {"libsodium, prehashed", sodium_key,
         [&](auto& p) { return sodium_signature_file(sodium, p, SigForm::prehashed); }},
        {"libsodium, legacy", sodium_key,
         [&](auto& p) { return sodium_signature_file(sodium, p, SigForm::legacy); }},
        {"flipped byte, prehashed", tool_key, [&](auto& p) { return tool.sign(p, SigForm::prehashed); }, flip,
         "The signature verification failed"},
        {"flipped byte, legacy", tool_key, [&](auto& p) { return tool.sign(p, SigForm::legacy); }, flip,
         "The signature verification failed"},
        {"edited trusted comment",
         tool_key,
         [&](auto& p) {
             return replace_line(tool.sign(p, SigForm::prehashed), 2, "trusted comment: test package!");
         },
         {},
         "The signature verification failed"},
        {"garbage",
         tool_key,
         [](auto&) { return std::string("garbage\n"); },
         {},
         "Invalid encoding in minisign data"},
        {"another key",
         sodium_key,
         [&](auto& p) { return sodium_signature_file(other, p, SigForm::prehashed); },
         {},
         "The signature was created with a different key than the one provided"},
        {"another key with the same id",
         sodium_key,
         [&](auto& p) {
             // With the id copied, the comparison of key ids passes and the failure has to come
             // from the signature check itself. The case before it differs in the id and gets the
             // message about a different key.
             auto forged = other;
             forged.id = sodium.id;
             return sodium_signature_file(forged, p, SigForm::prehashed);
         },
         {},
         "The signature verification failed"},
        {"signature line not base64",
         tool_key,
         [&](auto& p) { return replace_line(tool.sign(p, SigForm::prehashed), 1, std::string(148, '!')); },
         {},
         "Invalid encoding in minisign data"},
        {"unknown algorithm",
         tool_key,
         [&](auto& p) {
             // Two algorithm bytes plus 72 others make 74, the size of a minisign signature (2
             // algorithm, 8 key id, 64 signature), so the length is right and the algorithm alone
             // is wrong.
             return replace_line(tool.sign(p, SigForm::prehashed), 1, base64("Xx" + std::string(72, 'a')));
         },
         {},
         "Unexpected signature algorithm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallRun run(c.key_file);
        std::string package = run.installer();
        // The signature is always made over the untouched package, even when altered bytes are
        // served.
        auto result = run.install(c.served ? c.served(package) : package, c.signature(package));
        auto log = run.h.log_without_progress();
        if (!c.error) {
            ASSERT_TRUE(result) << result.error();
            EXPECT_EQ(log.back(), "exit 0");
            EXPECT_TRUE(wait_for_file(run.record));
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), *c.error);
        // There is no "update-installing" entry, so the failure came before the install step and
        // before the hook. Json(...).dump() adds the quotes and escapes that the event payload
        // carries.
        EXPECT_EQ(log, (std::vector<std::string>{"event update-downloading \"3.2.16\"",
                                                 "err: Failed to install update: " + *c.error,
                                                 "event update-failed " + Json(*c.error).dump()}));
        // Nothing was written, let alone run.
        EXPECT_EQ(entries(run.h.downloads), std::vector<fs::path>{});
        // One request for the manifest and one for the package: a bad signature is final and does
        // not lead to another download.
        EXPECT_EQ(run.h.server.requests().size(), 2u);
    }
}

// Covers input that cannot even be decoded, as opposed to a signature that decodes and does not
// match. One input is broken per case and the other stays good, so the message shows which one was
// rejected.
TEST(InstallUpdate, UndecodableSettingsAndSignatures) {
    static const auto sodium = make_sodium_key();
    struct Case {
        std::string name;
        std::string packaged_key;        // the setting as stored
        std::string manifest_signature;  // as the manifest carries it
        std::string error_prefix;
    };
    std::string package = "#!/bin/sh\nexit 0\n";
    std::string good_sig = base64(sodium_signature_file(sodium, package, SigForm::prehashed));
    std::string good_key = base64(sodium.public_key_file());
    // In "RWQ*" the first three characters are valid base64 and the star at index 3 is not, hence
    // the offset 3 in the expected text.
    std::vector<Case> cases = {
        {"signature file not base64-wrapped", good_key,
         sodium_signature_file(sodium, package, SigForm::prehashed), "Invalid base64 signature at offset "},
        {"public key not base64", "RWQ*", good_sig, "Invalid base64 public key at offset 3"},
        {"signature not UTF-8", good_key, base64("\xff\xfe"),
         "failed to decode base64 signature as UTF-8 text: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(sodium.public_key_file());
        h.ctx.settings.public_key = c.packaged_key;
        // The manifest is built by hand because the signature field has to hold the case's text
        // exactly as written, including text without the base64 wrapping.
        Json manifest = {{"version", "3.2.16"},
                         {"platforms",
                          {{std::string(platform_key()),
                            {{"url", h.server.url("/pkg")}, {"signature", c.manifest_signature}}}}}};
        h.server.script("/unstable/latest.json", {Reply{.body = manifest.dump()}});
        h.server.script("/pkg", {Reply{.body = package}});
        auto result = install_update(h.ctx);
        ASSERT_FALSE(result);
        // Some messages go on with an offset or a decoder's detail, so just the start is compared.
        EXPECT_TRUE(result.error().starts_with(c.error_prefix)) << result.error();
        EXPECT_EQ(h.log().back(), "event update-failed " + Json(result.error()).dump());
        EXPECT_EQ(entries(h.downloads), std::vector<fs::path>{});
    }
}

// A package signed with a libsodium key and served as the newer release.
struct SignedPackage {
    // Built on first use and then shared, so the public half given to the harness and the half
    // that signs in serve() belong together.
    static const SodiumKey& key() {
        static const SodiumKey k = make_sodium_key();
        return k;
    }
    void serve(const std::string& package) {
        h.serve_manifest("3.2.16", "/pkg", sodium_signature_file(key(), package, SigForm::prehashed));
        h.server.script("/pkg", {Reply{.body = package}});
    }
    Harness h{key().public_key_file()};
};

// Both packages carry valid signatures and therefore get as far as "update-installing". The first
// is refused for its format before the hook; the second looks like a script, but its interpreter
// does not exist, so starting it fails once the hook has run. Neither log contains an exit entry.
TEST(InstallUpdate, FailuresAtTheInstallStep) {
    struct Case {
        std::string name;
        std::string package;
        std::string text;
        bool hook_ran;
    };
    for (const auto& c :
         std::vector<Case>{{"unknown kind is refused before the hook", "MZ no installer here",
                            "invalid updater binary format", false},
                           // Exiting here would close the application without updating it.
                           {"an installer that cannot start is reported", "#!/nonexistent/interpreter\n",
                            "No such file or directory", true}}) {
        SCOPED_TRACE(c.name);
        SignedPackage f;
        f.serve(c.package);
        auto result = install_update(f.h.ctx);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.text);
        std::vector<std::string> log{"event update-downloading \"3.2.16\"",
                                     "event update-installing \"3.2.16\""};
        if (c.hook_ran) log.push_back("before_exit");
        log.push_back("err: Failed to install update: " + c.text);
        log.push_back("event update-failed " + Json(c.text).dump());
        EXPECT_EQ(f.h.log_without_progress(), log);
        // An empty folder is required just for the refusal before the hook; the other case makes
        // no claim about leftover files.
        if (!c.hook_ran) {
            EXPECT_EQ(entries(f.h.downloads), std::vector<fs::path>{});
        }
    }
}

TEST(InstallUpdate, InstallerInheritsNoOpenDescriptors) {
    SignedPackage f;
    auto& h = f.h;
    // Inheritable, as a listening socket of the application may be. Placed far above the low numbers, since
    // the shell that runs the installer keeps its script open on the first free descriptor from 10 up.
    int low = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(low, 3);
    // F_DUPFD returns the lowest free descriptor from 200 up, with close-on-exec cleared, so a
    // child process would inherit it unless the updater prevents that.
    int fd = ::fcntl(low, F_DUPFD, 200);
    ::close(low);
    ASSERT_GE(fd, 200);
    auto record = h.downloads / "fds.txt";
    // The script writes to a .tmp file and then renames it, so wait_for_file cannot see the record
    // before its text is complete.
    f.serve(
        fmt::format("#!/bin/sh\nif [ -e /proc/self/fd/{} ]; then echo open; else echo closed; fi > '{}.tmp'\n"
                    "mv '{}.tmp' '{}'\n",
                    fd, record.string(), record.string(), record.string()));
    ASSERT_TRUE(install_update(h.ctx));
    ASSERT_TRUE(wait_for_file(record));
    EXPECT_EQ(read_file(record), "closed\n");
    ::close(fd);
}

}  // namespace
}  // namespace corvane::updater::testing
