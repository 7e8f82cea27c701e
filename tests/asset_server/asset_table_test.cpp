/*
 * Checks that a packed table holds the files of its folder, by walking the folder and asking the
 * table for each one. The same helper runs on the fixture table and on the embedded UI, and the
 * last test pins down that find does no decoding, completing or case folding of its own.
 */
#include "src/asset_server/asset_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace corvane {
const AssetTable& fixture_assets();
}

namespace {

namespace fs = std::filesystem;
using corvane::AssetTable;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The table holds exactly the folder's files but its dot files, under "/" + their relative path,
// each decompressing to the file's very bytes, and in the order its binary search needs.
void expect_table_matches(const AssetTable& table, const fs::path& root) {
    std::set<std::string> keys;
    for (const auto& file : fs::recursive_directory_iterator(root)) {
        if (!file.is_regular_file()) continue;
        std::string key = "/" + fs::relative(file.path(), root).generic_string();
        // Matches a dot at the start of any part of the path, so both /fonts/.gitignore and
        // /.well-hidden/note.txt are left out.
        if (key.find("/.") != std::string::npos) {
            EXPECT_EQ(table.find(key), nullptr) << key;
            continue;
        }
        keys.insert(key);
        const corvane::AssetEntry* entry = table.find(key);
        ASSERT_NE(entry, nullptr) << key;
        auto bytes = corvane::decompress(*entry);
        ASSERT_TRUE(bytes.has_value()) << key;
        EXPECT_TRUE(*bytes == read_file(file.path())) << key;
    }
    // The walk shows that no file is missing from the table; equal counts show that the table has
    // nothing extra.
    EXPECT_EQ(table.entries().size(), keys.size());
    EXPECT_TRUE(std::is_sorted(table.entries().begin(), table.entries().end(),
                               [](const auto& a, const auto& b) { return a.path < b.path; }));
}

TEST(AssetTable, PackedFixtureDecompressesToItsFiles) {
    expect_table_matches(corvane::fixture_assets(), FIXTURE_DIR);
}

TEST(AssetTable, EmbeddedTableDecompressesToTheUiBuild) {
    const fs::path dir = EMBEDDED_ASSET_DIR;
    if (!fs::exists(dir / "index.html")) GTEST_SKIP() << "built without the UI";
    expect_table_matches(corvane::embedded_assets(), dir);
}

TEST(AssetTable, FindsOnlyTheExactPath) {
    const auto& table = corvane::fixture_assets();
    EXPECT_NE(table.find("/configs/Star Citizen.html"), nullptr);
    // Forms that a request may use, such as /index or %20 for a space, have to be turned into a
    // key before find is called.
    for (const char* path :
         {"/fonts/.gitignore", "/.well-hidden/note.txt", "index.html", "/index.html/", "/INDEX.html",
          "/index", "", "/", "/configs", "/configs/Star%20Citizen.html", "/zzz"})
        EXPECT_EQ(table.find(path), nullptr) << path;
    EXPECT_EQ(AssetTable{}.find("/index.html"), nullptr);
}

}  // namespace
