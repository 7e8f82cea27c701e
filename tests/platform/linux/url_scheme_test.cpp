#include "platform/url_scheme.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace corvane {
namespace {

namespace fs = std::filesystem;

TEST(DesktopEntry, QuotesTheExecutableByTheDesktopEntryRules) {
    EXPECT_EQ(platform::desktop_exec_argument("/opt/corvane/CorvaneIX"), "/opt/corvane/CorvaneIX");
    // Quoted for the space; inside quotes " ` $ \ take a backslash, and every backslash is then
    // doubled as the string escape; % is doubled as a field code escape.
    EXPECT_EQ(platform::desktop_exec_argument(R"(/home/a b/it's "x"/$HOME/\/100%/C)"),
              R"("/home/a b/it's \\"x\\"/\\$HOME/\\\\/100%%/C")");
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
    EXPECT_EQ(platform::with_default_scheme_handler("", "corvane", "app.desktop"),
              "[Default Applications]\nx-scheme-handler/corvane=app.desktop;\n");
    EXPECT_EQ(platform::with_default_scheme_handler(
                  "[Added Associations]\ntext/plain=ed.desktop;\n\n"
                  "[Default Applications]\nx-scheme-handler/corvane=old.desktop;\n"
                  "text/html=web.desktop;\n",
                  "corvane", "app.desktop"),
              "[Added Associations]\ntext/plain=ed.desktop;\n\n[Default Applications]\n"
              "x-scheme-handler/corvane=app.desktop;\ntext/html=web.desktop;\n");
    EXPECT_EQ(platform::with_default_scheme_handler(
                  "[Default Applications]\ntext/html=web.desktop;\n[Other]\na=b\n", "corvane", "app.desktop"),
              "[Default "
              "Applications]\ntext/html=web.desktop;\nx-scheme-handler/corvane=app.desktop;\n[Other]\na=b\n");
}

TEST(DesktopEntry, RegistrationWritesBothFilesOrSaysWhyNot) {
    const fs::path root = fs::temp_directory_path() / ("scheme-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const platform::SchemeRegistration where{root / "data", root / "config", "/opt/x/CorvaneIX",
                                             "app.desktop", "CorvaneIX"};
    ASSERT_TRUE(platform::register_url_scheme(where, "corvane"));
    std::ifstream entry(root / "data/applications/app.desktop");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(entry), {}).find("Exec=/opt/x/CorvaneIX %u\n"),
              std::string::npos);
    std::ifstream list(root / "config/mimeapps.list");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(list), {}),
              "[Default Applications]\nx-scheme-handler/corvane=app.desktop;\n");

    fs::remove_all(root / "data");
    std::ofstream(root / "data") << "a file";
    auto failed = platform::register_url_scheme(where, "corvane");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find((root / "data/applications").string()), std::string::npos);
    fs::remove_all(root);
}

}  // namespace
}  // namespace corvane
