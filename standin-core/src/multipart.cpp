/*
 * Splits a multipart/form-data body into its parts, or returns a short reason why it can't. The
 * boundary comes from the content type, and each turn of the loop starts on a delimiter, reads the
 * part's headers and copies its data up to the next delimiter. The parts are returned only once
 * the closing delimiter is met, so a truncated body gives an error and not a partial list.
 */
#include "multipart.hpp"

#include <algorithm>

#include "text.hpp"

namespace standin {
namespace {

// The value of `key=` in a header such as `form-data; name="text"; filename="a.png"`.
std::optional<std::string> header_param(const std::string& header, const std::string& key) {
    // The search runs on the lower-cased copy, but values are cut from the original, so their case
    // is kept. Both have the same positions.
    std::string low = lower(header);
    size_t at = 0;
    while ((at = low.find(key + "=", at)) != std::string::npos) {
        // A match must start a parameter. Looking for `name=` in `form-data; filename="a.png";
        // name="text"` first hits the tail of `filename=`, which follows an `e` and is passed
        // over.
        if (at == 0 || low[at - 1] == ';' || low[at - 1] == ' ') break;
        at += key.size();
    }
    if (at == std::string::npos) return std::nullopt;
    size_t start = at + key.size() + 1;
    if (start < header.size() && header[start] == '"') {
        size_t end = header.find('"', start + 1);
        // An opening quote without a closing one counts as no value.
        if (end == std::string::npos) return std::nullopt;
        return header.substr(start + 1, end - start - 1);
    }
    size_t end = header.find(';', start);
    std::string value = header.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

}  // namespace

std::expected<std::vector<FormPart>, std::string> parse_multipart(const std::string& content_type,
                                                                  const std::string& body) {
    if (!lower(content_type).starts_with("multipart/form-data"))
        return std::unexpected("not multipart/form-data");
    auto boundary = header_param(content_type, "boundary");
    if (!boundary || boundary->empty()) return std::unexpected("no boundary");
    const std::string delimiter = "--" + *boundary;
    std::vector<FormPart> parts;
    size_t pos = body.find(delimiter);
    if (pos == std::string::npos) return std::unexpected("no parts");
    while (true) {
        // Here pos is on a delimiter, found either by the first search or at the end of the
        // previous turn.
        pos += delimiter.size();
        if (body.compare(pos, 2, "--") == 0) return parts;  // closing delimiter
        if (body.compare(pos, 2, "\r\n") != 0) return std::unexpected("malformed delimiter");
        pos += 2;
        size_t header_end = body.find("\r\n\r\n", pos);
        if (header_end == std::string::npos) return std::unexpected("unterminated part headers");
        FormPart part;
        size_t line_start = pos;
        while (line_start < header_end) {
            size_t line_end = body.find("\r\n", line_start);
            // The last header line ends at header_end itself.
            if (line_end == std::string::npos || line_end > header_end) line_end = header_end;
            std::string line = body.substr(line_start, line_end - line_start);
            auto colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = lower(line.substr(0, colon));
                std::string value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                if (name == "content-disposition") {
                    part.name = header_param(value, "name").value_or("");
                    // Stays nullopt when there is no filename, whereas a missing name becomes an
                    // empty string.
                    part.filename = header_param(value, "filename");
                } else if (name == "content-type") {
                    part.content_type = value;
                }
            }
            line_start = line_end + 2;
        }
        size_t data_start = header_end + 4;
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // data. Breaks inside the data are kept.
        size_t next = body.find("\r\n" + delimiter, data_start);
        if (next == std::string::npos) return std::unexpected("unterminated part");
        part.data = body.substr(data_start, next - data_start);
        parts.push_back(std::move(part));
        // Steps over that line break, back onto the dashes.
        pos = next + 2;
    }
}

}  // namespace standin
