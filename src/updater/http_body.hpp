#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "src/updater/http_client.hpp"

namespace corvane::updater {

// What every transport does with an answer: only a 2xx answer's body is kept, within the limit, and
// each piece is announced as it arrives.
class BodySink {
  public:
    BodySink(std::uint64_t max_body, const ChunkCallback& on_chunk, PackageBuffer* into);

    // Called once, before the first byte of the final answer's body; false: read no further (a
    // status outside 2xx, or an announced size over the limit).
    bool start(long status, std::optional<std::uint64_t> content_length);
    // False: the body outgrew the limit.
    bool take(std::string_view bytes);

    bool started() const { return started_; }
    // The transfer was stopped here on purpose, so the transport's own error is not the answer.
    bool ended_early() const { return stopped_on_status_ || too_large_; }
    std::expected<HttpResponse, HttpError> result(std::string_view url);

  private:
    std::uint64_t max_body_;
    const ChunkCallback* on_chunk_;
    PackageBuffer* into_;
    HttpResponse response_;
    bool started_ = false;
    bool stopped_on_status_ = false;
    bool too_large_ = false;
};

}  // namespace corvane::updater
