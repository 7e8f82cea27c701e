/*
 * Checks the steps that lead from a request target to a typed answer. request_path cuts the query
 * or fragment off the raw target, decode_path turns escapes into UTF-8 text, and media_type picks
 * a type from the content and the name. The tests are tables of input and expected output, and
 * need no server or files.
 */
#include "src/asset_server/asset_lookup.hpp"

#include <gtest/gtest.h>

namespace {

using corvane::asset_server::decode_path;
using corvane::asset_server::media_type;
using corvane::asset_server::request_path;

// U+FFFD in UTF-8, the character that stands in for bytes that do not decode.
const std::string replacement = "\xEF\xBF\xBD";

TEST(AssetLookup, RequestPathIsThePartBeforeTheQuery) {
    struct Case {
        std::string target, path;
    };
    // A trailing slash is kept, and a full URL loses its scheme and host; one with no path after
    // the host gives a single slash.
    for (const auto& [target, path] : std::vector<Case>{
             {"/", "/"},
             {"/?_cb=1766340000000", "/"},
             {"/settings?tab=audio&x=1", "/settings"},
             {"/a/b/", "/a/b/"},
             {"/page#part", "/page"},
             {"http://localhost:5173/settings?x=1", "/settings"},
             {"http://localhost:5173", "/"},
             {"http://localhost:5173?x=1", "/"},
             // Not a valid URI: the whole target stands as the path.
             {"/a%zz?b=1", "/a%zz?b=1"},
             {"/a%2?b", "/a%2?b"},
             {"/a<b>?c", "/a<b>?c"},
             {"/caf\xC3\xA9?x", "/caf\xC3\xA9?x"},
             {"*", "*"},
             {"settings?x", "settings?x"},
         })
        EXPECT_EQ(request_path(target), path) << target;
}

TEST(AssetLookup, DecodesEscapesAsLossyUtf8) {
    struct Case {
        std::string in, out;
    };
    // Malformed escapes stay as written. Bad bytes are replaced by the longest valid start: E2 82
    // begins a real sequence and gives one mark, while A0 cannot follow ED, so ED, A0 and 80 give
    // three. In C3 28 only C3 is lost, and 28 stays as a bracket.
    for (const auto& [in, out] : std::vector<Case>{
             {"/configs/Star%20Citizen", "/configs/Star Citizen"},
             {"/%e2%82%ac", "/\xE2\x82\xAC"},
             {"/%2F", "//"},
             {"/%zz/%4/%", "/%zz/%4/%"},
             {"/%FF", "/" + replacement},
             {"/%E2%82", "/" + replacement},  // truncated sequence: one replacement
             {"/%E2%82x", "/" + replacement + "x"},
             {"/%ED%A0%80", "/" + replacement + replacement + replacement},  // surrogate
             {"/%C0%AF", "/" + replacement + replacement},                   // overlong
             {"/%C3%28", "/" + replacement + "("},
             {"/\xC3", "/" + replacement},
             {"/%F0%9F%98%80", "/\xF0\x9F\x98\x80"},
         })
        EXPECT_EQ(decode_path(in), out) << in;
}

TEST(AssetLookup, MediaTypeFromSignatureThenName) {
    struct Case {
        std::string name, content, type;
    };
    // Extensions are matched by case, and an unknown or absent one gives text/html, so a.CSS is
    // not text/css. A dot in a folder name, as in v1.2/page, is no extension. An HTML signature
    // may follow white space or a byte-order mark, but a longer tag name or a cut-off doctype
    // falls back to the name.
    for (const auto& [name, content, type] : std::vector<Case>{
             {"a.less", "", "text/css"},
             {"a.sass", "", "text/css"},
             {"a.styl", "", "text/css"},
             {"a.csv", "", "text/csv"},
             {"a.jsonld", "", "application/ld+json"},
             {"a.mp4", "", "video/mp4"},
             {"a.bin", "", "application/octet-stream"},
             {"a.rtf", "", "application/rtf"},
             {"a.CSS", "", "text/html"},
             {"a.webmanifest", "{}", "text/html"},
             {"v1.2/page", "", "text/html"},
             {"no-extension", "", "text/html"},
             // The content's signature wins over the name, except for SVG names.
             {"logo.js", "\x89PNG\r\n\x1A\n....", "image/png"},
             {"photo.bin", "\xFF\xD8\xFF\xE0", "image/jpeg"},
             {"a.txt", "GIF89a..", "image/gif"},
             {"a.txt", "  \n<!DOCTYPE HTML>\n", "text/html"},
             {"a.json", "\xEF\xBB\xBF<html lang=\"en\">", "text/html"},
             {"a.json", "<htmlish>", "application/json"},
             {"a.js", "<!doctype htm", "text/javascript"},
             {"feed.json", "<?xml version=\"1.0\"?>", "text/xml"},
             {"logo.svg", "<?xml version=\"1.0\"?><svg/>", "image/svg+xml"},
             {"a.txt", "RIFF\x04\x00\x00\x00WAVE", "text/plain"},
         })
        EXPECT_EQ(media_type(name, content), type) << name;
}

}  // namespace
