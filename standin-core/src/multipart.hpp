/*
 * Declares the parser that turns a multipart body, read together with its content type, into a
 * list of parts or an error text.
 */
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// The filename is optional, so a part that names no file differs from one whose file name is
// empty.
struct FormPart {
    std::string name;
    std::optional<std::string> filename;
    std::string content_type;
    std::string data;  // raw bytes
};

std::expected<std::vector<FormPart>, std::string> parse_multipart(const std::string& content_type,
                                                                  const std::string& body);

}  // namespace standin
