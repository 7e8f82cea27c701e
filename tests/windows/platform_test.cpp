/*
 * Checks the Windows platform layer piece by piece against the running system: registry, address
 * opener, known folders, displays, files, addresses, threads and event loop. The scheme tests
 * share a fixture that picks a unique scheme and deletes its key for the current user afterwards.
 * Small readers fetch registry values and file contents directly, so what the layer wrote is not
 * judged by the layer itself. Temporary folders and files get unique names, which keeps one run
 * from meeting the leftovers of another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/atomic_file.hpp"
#include "platform/event_loop.hpp"
#include "platform/read_file.hpp"
#include "platform/stack_thread.hpp"
#include "platform/uri.hpp"
#include "platform/uri_launcher.hpp"
#include "platform/url_scheme.hpp"
#include "platform/user_dirs.hpp"
#include "platform/web_window.hpp"
#include "platform/windows/win.hpp"
#include "tests/windows/support.hpp"

namespace corvane::platform {
namespace {

// A null name reads the key's default value. A value of another type than REG_SZ counts as
// missing, just like a key that is not there.
std::optional<std::wstring> class_value(const std::wstring& path, const wchar_t* name) {
    wchar_t data[1024];
    DWORD size = sizeof(data);
    DWORD type = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + path).c_str(), name, RRF_RT_ANY, &type,
                       data, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // An empty value gives an empty string and not nullopt; the check of "URL Protocol" depends on
    // that difference.
    return std::wstring(data);
}

// A missing file reads as empty text, so a record can be polled before it is written.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// TearDown uses name, which is fixed when the fixture is built, so a test may change scheme later
// without changing what is deleted.
class Scheme : public ::testing::Test {
  protected:
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + name).c_str()); }
    std::string scheme = test::unique_name("corvanetest");
    // Must stay below scheme, from which it is initialised.
    std::wstring name = win::widen(scheme);
};

TEST_F(Scheme, RegistersTheSchemeUnderTheCurrentUsersClasses) {
    const std::filesystem::path executable = LR"(C:\Program Files\Corvane IX\CorvaneIX.exe)";
    ASSERT_TRUE(register_url_scheme({.executable = executable, .app_name = "CorvaneIX"}, scheme));
    EXPECT_EQ(class_value(name, nullptr), L"URL:" + name + L" protocol");
    // The value is empty but has to exist: its presence is what marks the class as a URL protocol
    // for Windows.
    EXPECT_EQ(class_value(name, L"URL Protocol"), L"");
    EXPECT_EQ(class_value(name + L"\\DefaultIcon", nullptr),
              LR"(C:\Program Files\Corvane IX\CorvaneIX.exe,0)");
    EXPECT_EQ(class_value(name + L"\\shell\\open\\command", nullptr),
              LR"("C:\Program Files\Corvane IX\CorvaneIX.exe" "%1")");
    // A later start of a newer build takes the registration over.
    ASSERT_TRUE(register_url_scheme({.executable = LR"(D:\CorvaneIX.exe)", .app_name = "CorvaneIX"}, scheme));
    EXPECT_EQ(class_value(name + L"\\shell\\open\\command", nullptr), LR"("D:\CorvaneIX.exe" "%1")");
}

TEST_F(Scheme, TellsWhyTheRegistryRefused) {
    // A key name longer than the registry allows.
    scheme = std::string(300, 'c');
    auto refused =
        register_url_scheme({.executable = LR"(C:\CorvaneIX.exe)", .app_name = "CorvaneIX"}, scheme);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("HKEY_CURRENT_USER\\Software\\Classes\\ccc")) << refused.error();
    // The fixed text with its colon and space has 37 characters. A message longer than 37 + 300 =
    // 337 therefore carries the whole key and some reason after it.
    EXPECT_GT(refused.error().size(), std::string("HKEY_CURRENT_USER\\Software\\Classes\\: ").size() + 300);
}

// Wine's shell reads handlers from the machine's classes only, not the current user's, so this
// fake handler is registered there, in the run's throwaway prefix.
TEST_F(Scheme, TheOpenerStartsTheRegisteredHandlerWithTheAddress) {
    const auto record = std::filesystem::temp_directory_path() / (scheme + ".txt");
    // The handler is started as a child process and inherits these two variables, so they must be
    // set before the address is opened.
    test::ScopedEnv mode("TEST_CHILD_MODE", "record");
    test::ScopedEnv file("TEST_RECORD_FILE", record.string());
    const std::wstring handler = test::beside_tests(L"windows_test_child.exe").wstring();
    const std::wstring command = L"\"" + handler + L"\" \"%1\"";
    // TearDown clears the current user's classes only, so this key is deleted at the end of the
    // test itself.
    const std::wstring key = L"Software\\Classes\\" + name;
    ASSERT_EQ(
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"URL Protocol", REG_SZ, L"", sizeof(wchar_t)), 0);
    ASSERT_EQ(
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, (key + L"\\shell\\open\\command").c_str(), nullptr, REG_SZ,
                          command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
        0);
    // The percent escape, the & and the # must all arrive as they are: nothing may be decoded,
    // split or cut on the way through the shell.
    const std::string address = scheme + "://auth/callback?code=a%20b&state=x#frag";
    auto opened = launch_default_for_uri(address);
    EXPECT_TRUE(opened) << opened.error();
    // The opener can return before the handler has written anything, so the record is polled. The
    // child ends each argument with a newline.
    EXPECT_TRUE(test::wait_until([&] { return file_text(record) == address + "\n"; })) << file_text(record);
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
    std::filesystem::remove(record);
}

TEST(Opener, AnAddressWithoutAHandlerFails) {
    // A fresh unique scheme makes sure that no handler is registered for it.
    auto opened = launch_default_for_uri(test::unique_name("nohandler") + "://x");
    ASSERT_FALSE(opened);
    EXPECT_FALSE(opened.error().empty());
}

TEST(KnownFolders, RoamingAndLocalApplicationData) {
    auto roaming = config_home();
    auto local = data_home();
    ASSERT_TRUE(roaming && local);
    EXPECT_TRUE(std::filesystem::is_directory(*roaming)) << roaming->string();
    EXPECT_TRUE(std::filesystem::is_directory(*local)) << local->string();
    EXPECT_EQ(roaming->filename(), "Roaming");
    EXPECT_EQ(local->filename(), "Local");
    // Cached files share the local folder with the data, and there is no runtime folder at all, so
    // callers must cope with its absence.
    EXPECT_EQ(cache_home(), local);
    EXPECT_FALSE(runtime_dir());
    auto executable = current_executable();
    ASSERT_TRUE(executable);
    EXPECT_EQ(executable->filename(), "windows_platform_tests.exe");
    EXPECT_TRUE(executable->is_absolute());
}

TEST(Monitors, TellTheWorkAreaOfTheDisplay) {
    const auto areas = monitor_workareas();
    ASSERT_FALSE(areas.empty());
    for (const auto& area : areas) EXPECT_TRUE(area.width > 0 && area.height > 0);
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNothingBeside) {
    const auto folder = std::filesystem::temp_directory_path() / test::unique_name("atomic");
    std::filesystem::create_directories(folder);
    const auto path = folder / ".window-state.json";
    // The order matters: the long text has to replace a short one, and the empty one at the end
    // shows that nothing of the 100000 bytes remains.
    for (const std::string& content : {std::string("first"), std::string(100000, 'x'), std::string()}) {
        ASSERT_TRUE(write_file_atomically(path, content));
        EXPECT_EQ(file_text(path), content);
    }
    // One entry means that no temporary file was left behind by the three writes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    // A missing parent folder is not created; the write fails and the error names the path.
    auto refused = write_file_atomically(folder / "missing" / "file", "x");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("missing"), std::string::npos) << refused.error();
    std::filesystem::remove_all(folder);
}

TEST(ReadFile, AFileThatCannotBeReadIsAnErrorNeverAThrow) {
    const auto folder = std::filesystem::temp_directory_path() / test::unique_name("read");
    std::filesystem::create_directories(folder / "folder");
    // The explicit length of 3 keeps the zero byte in the middle. The unnamed stream closes at the
    // end of the statement, so the bytes are on disk before they are read.
    std::ofstream(folder / "plain", std::ios::binary) << std::string("a\0b", 3);
    // There are three outcomes: the content, nullopt for a file that does not exist, and an error.
    // The fallback text keeps an error from passing as one of the other two.
    EXPECT_EQ(read_file(folder / "plain").value_or("<error>"), std::string("a\0b", 3));
    EXPECT_EQ(read_file(folder / "missing").value_or("<error>"), std::nullopt);
    EXPECT_EQ(read_file(folder / "missing" / "file").value_or("<error>"), std::nullopt);
    // The folder exists, so this is neither content nor a missing file and must come back as an
    // error.
    auto refused = read_file(folder / "folder");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("folder"), std::string::npos) << refused.error();
    std::filesystem::remove_all(folder);
}

TEST(ParseUri, AnswersTheSchemeHostAndQueryOfAnAbsoluteUri) {
    auto web = parse_uri("https://example.com:8080/a%20b?x=1&y=2#top");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->scheme, "https");
    EXPECT_EQ(web->host, "example.com");
    EXPECT_EQ(web->query, "x=1&y=2");
    // A mailto address has no host part, so host is empty, while the query is still found.
    auto mail = parse_uri("mailto:a@example.com?subject=Hi&attach=x");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->scheme, "mailto");
    EXPECT_EQ(mail->host, "");
    EXPECT_EQ(mail->query, "subject=Hi&attach=x");
    // Refused are a text without a scheme, a port above 65535, and an address whose last character
    // is a zero byte: the length 11 ends just there.
    for (const auto& bad :
         std::vector<std::string>{"no scheme", "http://a:99999/", std::string("https://a/\0b", 11)})
        EXPECT_FALSE(parse_uri(bad)) << bad;
}

TEST(StackThread, RunsOnAThreadWithTheRequestedStack) {
    ULONG_PTR low = 0, high = 0;
    DWORD thread = 0;
    // The locals are filled on the other thread and read right after the call, which therefore
    // must not return before the work is done.
    ASSERT_TRUE(run_on_thread_with_stack(8 * 1024 * 1024, [&] {
        thread = ::GetCurrentThreadId();
        ::GetCurrentThreadStackLimits(&low, &high);
    }));
    EXPECT_NE(thread, ::GetCurrentThreadId());
    // The limits span the whole reserved stack, which may be rounded up, so at least 8 MiB is
    // asked for and not exactly that.
    EXPECT_GE(high - low, 8u * 1024 * 1024);
}

TEST(EventLoop, RunsPostedWorkInOrderOnItsThreadUntilQuit) {
    std::string error;
    // The loop is set up on this thread before the poster exists, and the same thread runs it
    // below.
    ASSERT_TRUE(init_event_loop(error)) << error;
    std::vector<int> order;
    std::vector<DWORD> threads;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            post_to_main([&, i] {
                // Neither vector needs a lock: they are written by work on the loop's thread and
                // read after the loop has ended. The index is captured by value because the
                // posting loop moves on.
                order.push_back(i);
                threads.push_back(::GetCurrentThreadId());
            });
        // Posted last, so it runs after the hundred others. If it overtook them, the count checked
        // below would fall short.
        post_to_main([] { quit_event_loop(); });
    });
    run_event_loop();
    poster.join();
    ASSERT_EQ(order.size(), 100u);
    EXPECT_TRUE(std::ranges::is_sorted(order));
    EXPECT_TRUE(std::ranges::all_of(threads, [](DWORD id) { return id == ::GetCurrentThreadId(); }));
}

}  // namespace
}  // namespace corvane::platform
