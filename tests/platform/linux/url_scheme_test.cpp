/*
 * Checks how the program makes itself the handler for its URL scheme, first the pure text
 * functions for the desktop entry and for mimeapps.list, then the registration that writes both
 * files. The fixture keeps data, config and program files in one temporary folder, which is
 * removed before and after each test. where describes a registration, register_url_scheme carries
 * it out, and the tests read the result back or have GIO launch the entry as a desktop would.
 */
#include "platform/url_scheme.hpp"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/net.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

TEST(DesktopEntry, QuotesTheExecutableByTheDesktopEntryRules) {
    EXPECT_EQ(platform::desktop_exec_argument("/opt/corvane/CorvaneIX"), "/opt/corvane/CorvaneIX");
    // Quoted for the space; inside quotes " ` $ \ take a backslash, and every backslash is then
    // doubled as the string escape; % is doubled as a field code escape.
    EXPECT_EQ(platform::desktop_exec_argument(R"(/home/a b/it's "x"/$HOME/\/100%/C)"),
              R"("/home/a b/it's \\"x\\"/\\$HOME/\\\\/100%%/C")");
    // The literal below has C++ escapes of its own: the file holds two backslashes before each
    // inner quote. The %u stands outside the quotes, where it works as a field code.
    EXPECT_EQ(
        platform::url_handler_desktop_entry("/home/a b/Corvane \"IX\"/CorvaneIX", "CorvaneIX", "corvane"),
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=CorvaneIX\n"
        "Exec=\"/home/a b/Corvane \\\\\"IX\\\\\"/CorvaneIX\" %u\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "MimeType=x-scheme-handler/corvane;\n");
}

TEST(DesktopEntry, SetsTheDefaultHandlerAndKeepsTheRestOfMimeapps) {
    // With nothing to keep, the section is created along with its line.
    EXPECT_EQ(platform::with_default_scheme_handler("", "corvane", "app.desktop"),
              "[Default Applications]\nx-scheme-handler/corvane=app.desktop;\n");
    // An existing line for the scheme is replaced where it stands, so the order of the others does
    // not change.
    EXPECT_EQ(platform::with_default_scheme_handler(
                  "[Added Associations]\ntext/plain=ed.desktop;\n\n"
                  "[Default Applications]\nx-scheme-handler/corvane=old.desktop;\n"
                  "text/html=web.desktop;\n",
                  "corvane", "app.desktop"),
              "[Added Associations]\ntext/plain=ed.desktop;\n\n[Default Applications]\n"
              "x-scheme-handler/corvane=app.desktop;\ntext/html=web.desktop;\n");
    // With no line for the scheme yet, the new one goes to the end of its section, before the next
    // heading.
    EXPECT_EQ(platform::with_default_scheme_handler(
                  "[Default Applications]\ntext/html=web.desktop;\n[Other]\na=b\n", "corvane", "app.desktop"),
              "[Default "
              "Applications]\ntext/html=web.desktop;\nx-scheme-handler/corvane=app.desktop;\n[Other]\na=b\n");
}

// A file that cannot be opened gives an empty string, so a comparison fails instead of throwing.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Registration : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // The desktop accepts an entry only for a program that exists.
    fs::path program(const std::string& folder, const std::string& script = "#!/bin/sh\n") const {
        const auto path = root_ / folder / "CorvaneIX";
        fs::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of this statement. A script still open
        // for writing could not be started.
        std::ofstream(path) << script;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    platform::SchemeRegistration where(const fs::path& executable) const {
        return {root_ / "data", root_ / "config", executable, "app.desktop", "CorvaneIX"};
    }
    // Also creates the program, so the executable it names exists.
    platform::SchemeRegistration where() const { return where(program("bin")); }
    fs::path entry() const { return root_ / "data/applications/app.desktop"; }
    fs::path list() const { return root_ / "config/mimeapps.list"; }

    const fs::path root_ = fs::temp_directory_path() / ("scheme-" + std::to_string(::getpid()));
};

// The desktop starts an executable at any path, "%" included, with the address as its one argument.
TEST_F(Registration, TheDesktopStartsTheExecutableAtAnyPathWithTheAddress) {
    // The folders contain field code look-alikes, quotes and text that a shell would expand.
    const std::vector<std::string> folders = {"100% sure", "a%%b%u", "plain", R"(it's "x" $HOME `id` \ =)"};
    for (const auto& folder : folders) {
        const auto record = root_ / "record.txt";
        // The script writes its own path and its arguments, one per line, to a side file and
        // renames that. The record thus appears complete, and waiting for it to exist is enough.
        const auto executable =
            program(folder, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record.string() + ".tmp'\nmv '" +
                                record.string() + ".tmp' '" + record.string() + "'\n");
        ASSERT_TRUE(platform::register_url_scheme(where(executable), "corvane")) << folder;

        // GIO returns null for an entry it cannot use, for instance when the program named by Exec
        // is not found.
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry().c_str());
        ASSERT_NE(info, nullptr) << folder << "\n" << read_text(entry());
        // A list of one element on the stack, with neither a next nor a previous one. The cast is
        // needed because GList holds a plain void pointer.
        GList uris{const_cast<char*>("corvane://auth/callback?code=a%20b&x=$y"), nullptr, nullptr};
        GError* error = nullptr;
        EXPECT_TRUE(g_app_info_launch_uris(G_APP_INFO(info), &uris, nullptr, &error)) << folder;
        g_clear_error(&error);
        g_object_unref(info);
        // The launch returns without waiting for the script to do its work.
        EXPECT_TRUE(test::wait_until([&] { return fs::exists(record); }, std::chrono::seconds(10))) << folder;
        // The address must arrive unchanged: %20 is not decoded and $y not expanded.
        EXPECT_EQ(read_text(record), executable.string() + "\ncorvane://auth/callback?code=a%20b&x=$y\n")
            << folder;
        // A record left over would satisfy the next round's wait before its program has run.
        fs::remove(record);
    }
}

TEST_F(Registration, WritesBothFilesOrSaysWhyNot) {
    const auto executable = program("bin");
    ASSERT_TRUE(platform::register_url_scheme(where(executable), "corvane"));
    EXPECT_NE(read_text(entry()).find("Exec=" + executable.string() + " %u\n"), std::string::npos);
    EXPECT_EQ(read_text(list()), "[Default Applications]\nx-scheme-handler/corvane=app.desktop;\n");

    fs::remove_all(root_ / "data");
    // A plain file where the data folder should be makes it impossible to create the applications
    // folder in it.
    std::ofstream(root_ / "data") << "a file";
    auto failed = platform::register_url_scheme(where(executable), "corvane");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find((root_ / "data/applications").string()), std::string::npos);
    // Clears the way again, so that the next failure can only come from the missing program.
    fs::remove(root_ / "data");
    failed = platform::register_url_scheme(where(root_ / "missing/CorvaneIX"), "corvane");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), entry().string() + ": the desktop does not accept this entry");
}

// mimeapps.list kept in a dotfiles folder and linked into place stays a link; the files keep their
// mode, and neither is written again when nothing changes.
TEST_F(Registration, WritesThroughALinkedListKeepsModesAndRewritesOnlyChanges) {
    fs::create_directories(root_ / "dotfiles");
    fs::create_directories(root_ / "config");
    std::ofstream(root_ / "dotfiles/mimeapps.list") << "[Default Applications]\ntext/html=web.desktop;\n";
    ::chmod((root_ / "dotfiles/mimeapps.list").c_str(), 0600);
    // A relative target is resolved from the folder of the link, so this leads from config to
    // dotfiles beside it.
    fs::create_symlink("../dotfiles/mimeapps.list", list());
    const auto executable = program("bin");
    ASSERT_TRUE(platform::register_url_scheme(where(executable), "corvane"));
    // Renaming a new file over the list's path would have replaced the link itself.
    EXPECT_TRUE(fs::is_symlink(list()));
    EXPECT_EQ(read_text(root_ / "dotfiles/mimeapps.list"),
              "[Default Applications]\ntext/html=web.desktop;\nx-scheme-handler/corvane=app.desktop;\n");
    struct stat info {};
    // stat follows the link, so this is the mode of the file in the dotfiles folder.
    ASSERT_EQ(::stat(list().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    ::chmod(entry().c_str(), 0640);
    struct stat before_entry {
    }, before_list{};
    ::stat(entry().c_str(), &before_entry);
    ::stat(list().c_str(), &before_list);
    ASSERT_TRUE(platform::register_url_scheme(where(executable), "corvane"));
    struct stat after_entry {
    }, after_list{};
    ::stat(entry().c_str(), &after_entry);
    ::stat(list().c_str(), &after_list);
    // The inode number shows a rewrite because changed content arrives as a new file, which the
    // check after the move below confirms.
    EXPECT_EQ(after_entry.st_ino, before_entry.st_ino) << "the unchanged entry was written again";
    EXPECT_EQ(after_list.st_ino, before_list.st_ino) << "the unchanged list was written again";

    const auto moved = program("moved");
    ASSERT_TRUE(platform::register_url_scheme(where(moved), "corvane"));
    ::stat(entry().c_str(), &after_entry);
    EXPECT_NE(after_entry.st_ino, before_entry.st_ino);
    // The new file has to take over the mode set by hand on the old one.
    EXPECT_EQ(after_entry.st_mode & 07777, 0640u);
    EXPECT_NE(read_text(entry()).find("Exec=" + moved.string() + " %u\n"), std::string::npos);
}

// A folder where a file is expected is reported, never thrown.
TEST_F(Registration, AFolderInPlaceOfEitherFileIsReported) {
    fs::create_directories(list());
    fs::create_directories(entry().parent_path());
    auto failed = platform::register_url_scheme(where(), "corvane");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), list().string() + ": Is a directory");
    fs::remove(list());
    // Removing a file that does not exist is no error, so this works whether or not the entry was
    // written before the list failed.
    fs::remove(entry());
    fs::create_directories(entry());
    failed = platform::register_url_scheme(where(), "corvane");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), entry().string() + ": Is a directory");
}

}  // namespace
}  // namespace corvane
