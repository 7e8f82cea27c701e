#pragma once
// The avatar studio's generated variants as picture files, served beside the operations.
#include <cstdint>
#include <string>

#include "core.hpp"
#include "http_types.hpp"

namespace standin {

inline constexpr std::string_view kAvatarFilesPrefix = "/avatar-files/";

// An RGB PNG of `width` × `height`: three upright bands, left, centre and right, one third each.
std::string banded_png(int width, int height, std::uint32_t left, std::uint32_t centre, std::uint32_t right);

// Where a variant's picture is served, relative to the core.
std::string avatar_file_url(const std::string& corvane, const std::string& file);

// GET /avatar-files/<corvane>/<file>: the stored variant's picture (404 for one not stored).
Response avatar_file(Ctx& ctx, const Req& req);

}  // namespace standin
