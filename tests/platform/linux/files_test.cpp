#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/atomic_file.hpp"
#include "platform/read_file.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string text(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    mode_t mode(const fs::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    const fs::path root_ = fs::temp_directory_path() / ("files-" + std::to_string(::getpid()));
};

TEST_F(Files, AFileThatCannotBeReadIsAnErrorNeverAThrow) {
    std::ofstream(root_ / "plain") << std::string("a\0b", 3);
    fs::create_directories(root_ / "folder");
    std::ofstream(root_ / "file-as-folder") << "x";
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);

    auto read = [](const fs::path& path) { return platform::read_file(path).value_or("<error>"); };
    EXPECT_EQ(read(root_ / "plain"), std::string("a\0b", 3));
    EXPECT_EQ(read(root_ / "missing"), std::nullopt);
    EXPECT_EQ(read(root_ / "file-as-folder/x"), std::nullopt);
    auto folder = platform::read_file(root_ / "folder");
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), (root_ / "folder").string() + ": Is a directory");
    // A fifo nobody writes to reads as empty instead of holding the read up.
    EXPECT_EQ(read(root_ / "fifo"), "");
}

TEST_F(Files, AnAtomicWriteKeepsTheModeAndReplacesALinkInsteadOfFollowingIt) {
    const auto file = root_ / "settings";
    ASSERT_TRUE(platform::write_file_atomically(file, "new"));
    EXPECT_EQ(mode(file), 0644u);
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(platform::write_file_atomically(file, "again"));
    EXPECT_EQ(text(file), "again");
    EXPECT_EQ(mode(file), 0600u);

    std::ofstream(root_ / "target") << "someone else's";
    const auto link = root_ / "linked";
    fs::create_symlink(root_ / "target", link);
    ASSERT_TRUE(platform::write_file_atomically(link, "ours"));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(text(link), "ours");
    EXPECT_EQ(text(root_ / "target"), "someone else's");

    fs::create_directories(root_ / "folder");
    auto failed = platform::write_file_atomically(root_ / "folder", "x");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), (root_ / "folder").string() + ": Is a directory");
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 4)
        << "a temporary was left";
}

}  // namespace
}  // namespace corvane
