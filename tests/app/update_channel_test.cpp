/*
 * Runs resolve_update_channel against real folders and checks the channel returned, the file left
 * on disk and the text sent to the two streams. A known channel name is trimmed, lower-cased and
 * returned with the file untouched; other content, or no file, gives unstable and a rewritten
 * file. Failures to create or write go to the error stream and still give unstable, so the caller
 * gets a channel in those cases too.
 */
#include "src/app/update_channel.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Gives each test its own root, named from the process id and a counter, so test processes running
// side by side do not share files; the destructor removes it with its contents.
struct Folder {
    Folder()
        : root(fs::temp_directory_path() /
               ("channel-" + std::to_string(::getpid()) + "-" + std::to_string(next++))) {
        // An earlier run that crashed may have had the same process id and left a folder of this
        // name.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Folder() { fs::remove_all(root); }
    fs::path file() const { return root / "CorvaneIX" / "update-channel"; }
    void write(const std::string& content) const {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << content;
    }
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static inline int next = 0;
    fs::path root;
};

TEST(UpdateChannel, ReadsOrRewritesTheFile) {
    struct Case {
        std::optional<std::string> content;  // nothing: no file
        std::string channel;
        bool rewritten;
    };
    const std::vector<Case> cases = {
        {" Production\r\n", "production", false},
        {"UNSTABLE", "unstable", false},
        {"\t unstable \n", "unstable", false},
        {"production\xe2\x80\x83", "production", false},  // an em space is white space too
        {"beta", "unstable", true},
        {"", "unstable", true},
        {"\xef\xbb\xbfproduction", "unstable", true},  // a byte-order mark is not white space
        {"produc\xfftion", "unstable", true},          // not UTF-8
        {"production\nproduction", "unstable", true},
        {std::nullopt, "unstable", true},
    };
    // A fresh folder per case keeps one case's rewrite from being read by the next.
    for (const auto& c : cases) {
        Folder folder;
        // An empty string still writes an empty file, which is a different case from no file at
        // all.
        if (c.content) folder.write(*c.content);
        std::ostringstream out, err;
        EXPECT_EQ(resolve_update_channel(folder.root, out, err), c.channel) << c.content.value_or("<none>");
        EXPECT_EQ(err.str(), "");
        if (c.rewritten) {
            EXPECT_EQ(folder.read(), "unstable");
            EXPECT_EQ(out.str(),
                      "Created update-channel file: " + folder.file().string() + " (default: unstable)\n");
        } else {
            // The file keeps its very bytes: the first case returns production, but its space,
            // capital and line end stay on disk.
            EXPECT_EQ(folder.read(), *c.content);
            EXPECT_EQ(out.str(), "");
        }
    }
}

TEST(UpdateChannel, CreatesAMissingFolderWithItsParents) {
    Folder folder;
    std::ostringstream out, err;
    EXPECT_EQ(resolve_update_channel(folder.root / "a" / "b", out, err), "unstable");
    EXPECT_EQ(out.str(),
              "Created update-channel file: " + (folder.root / "a/b/CorvaneIX/update-channel").string() +
                  " (default: unstable)\n");
}

// A link in the file's place is read through, but a rewrite replaces the link and leaves its target alone.
TEST(UpdateChannel, ALinkInPlaceOfTheFileIsReplacedNotWrittenThrough) {
    Folder folder;
    fs::create_directories(folder.file().parent_path());
    std::ofstream(folder.root / "chosen") << "production";
    fs::create_symlink(folder.root / "chosen", folder.file());
    std::ostringstream out, err;
    EXPECT_EQ(resolve_update_channel(folder.root, out, err), "production");
    EXPECT_TRUE(fs::is_symlink(folder.file()));

    // Opening the target directly replaces its content with an unknown name, while the link still
    // points there.
    std::ofstream(folder.root / "chosen") << "someone's notes";
    EXPECT_EQ(resolve_update_channel(folder.root, out, err), "unstable");
    EXPECT_FALSE(fs::is_symlink(folder.file()));
    EXPECT_EQ(folder.read(), "unstable");
    std::ifstream target(folder.root / "chosen");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "someone's notes");
    EXPECT_EQ(err.str(), "");
}

TEST(UpdateChannel, ReportsWhatCannotBeCreatedOrWritten) {
    {
        Folder folder;
        std::ofstream(folder.root / "file") << "x";  // a file where the folder's parent should be
        std::ostringstream out, err;
        EXPECT_EQ(resolve_update_channel(folder.root / "file", out, err), "unstable");
        EXPECT_TRUE(err.str().starts_with("Failed to create config dir: ")) << err.str();
        EXPECT_EQ(out.str(), "");
    }
    {
        Folder folder;
        // The last part of the path becomes a folder too, so the parent exists and only the write
        // can fail.
        fs::create_directories(folder.file());  // the file's name is taken by a folder
        std::ostringstream out, err;
        EXPECT_EQ(resolve_update_channel(folder.root, out, err), "unstable");
        EXPECT_EQ(err.str(),
                  "Failed to write update-channel: " + folder.file().string() + ": Is a directory\n");
        EXPECT_EQ(out.str(), "");
    }
    {
        // With no config folder given there is nothing to create, so the fallback is silent on
        // both streams.
        std::ostringstream out, err;
        EXPECT_EQ(resolve_update_channel(std::nullopt, out, err), "unstable");
        EXPECT_EQ(out.str() + err.str(), "");
    }
}

}  // namespace
}  // namespace corvane
