/*
 * Turns the raw text of a request into typed values and reports bad input by throwing. The text
 * helpers cut a path or query into decoded pieces; the readers look names up in the request's maps
 * or parse its body. Where a reader refuses its input, it goes through fail_validation, which
 * throws an HttpError with status 422, so a handler either gets a usable value or is left at once.
 */
#include "http_types.hpp"

#include <cstdlib>

namespace standin {

void fail(int status, const std::string& detail) {
    throw HttpError(status, json(detail));
}

// The detail is an array holding one object, while fail() carries a plain string. A missing query
// value `limit` gives [{"loc": ["query", "limit"], "msg": "Field required", "type": "missing"}];
// an empty name leaves loc as ["body"].
void fail_validation(const std::string& where, const std::string& name, const std::string& msg,
                     const std::string& type) {
    json loc = json::array({where});
    if (!name.empty()) loc.push_back(name);
    throw HttpError(422, json::array({{{"loc", loc}, {"msg", msg}, {"type", type}}}));
}

// A name sent without a value yields an empty string, not nullopt. For a repeated name,
// multimap::find does not promise which of the values comes back.
std::optional<std::string> q_opt(const Req& req, const std::string& name) {
    auto it = req.query.find(name);
    if (it == req.query.end()) return std::nullopt;
    return it->second;
}

std::string q_str(const Req& req, const std::string& name) {
    auto value = q_opt(req, name);
    if (!value) fail_validation("query", name, "Field required", "missing");
    return *value;
}

namespace {
bool parse_bool(const std::string& name, const std::string& text) {
    if (text == "true") return true;
    if (text == "false") return false;
    fail_validation("query", name, "Input should be a valid boolean", "bool_parsing");
}
}  // namespace

bool q_bool(const Req& req, const std::string& name) {
    return parse_bool(name, q_str(req, name));
}

// The fallback covers an absent name only: `flag=` and `flag=1` still end in a 422.
bool q_bool(const Req& req, const std::string& name, bool fallback) {
    auto value = q_opt(req, name);
    return value ? parse_bool(name, *value) : fallback;
}

std::optional<double> q_num(const Req& req, const std::string& name) {
    auto value = q_opt(req, name);
    if (!value) return std::nullopt;
    char* end = nullptr;
    double number = std::strtod(value->c_str(), &end);
    // strtod stops at the first character it cannot use, so `12abc` leaves end on the `a` and is
    // refused. An empty value leaves end on the terminator and would pass as 0, hence the separate
    // test.
    if (value->empty() || *end != '\0')
        fail_validation("query", name, "Input should be a valid number", "float_parsing");
    return number;
}

// The reference points into req.params and must not outlive that entry.
const std::string& path_param(const Req& req, const std::string& name) {
    auto it = req.params.find(name);
    if (it == req.params.end()) fail_validation("path", name, "Field required", "missing");
    return it->second;
}

json body_json(const Req& req) {
    if (req.body.empty()) fail_validation("body", "", "Field required", "missing");
    // With exceptions switched off, a syntax error comes back as a discarded value, which has to
    // be tested before use.
    json value = json::parse(req.body, nullptr, false);
    if (value.is_discarded()) fail_validation("body", "", "JSON decode error", "json_invalid");
    return value;
}

json body_object(const Req& req) {
    json value = body_json(req);
    if (!value.is_object()) fail_validation("body", "", "Input should be a valid dictionary", "dict_type");
    return value;
}

// An empty body and a body of `null` look the same to the caller.
json body_or_null(const Req& req) {
    if (req.body.empty()) return nullptr;
    json value = json::parse(req.body, nullptr, false);
    if (value.is_discarded()) fail_validation("body", "", "JSON decode error", "json_invalid");
    return value;
}

std::string percent_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must lie inside the text. A cut-off or non-hex escape such as `%4` or `%zz`
        // falls through and is copied as it stands.
        if (c == '%' && i + 2 < text.size()) {
            int hi = hex(text[i + 1]);
            int lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // `%2F` gives 2 * 16 + 15 = 47, a slash. The decoded character skips the plus rule
                // below, so `%2B` stays a plus even in a query.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (plus_is_space && c == '+') ? ' ' : c;
    }
    return out;
}

std::multimap<std::string, std::string> parse_query(std::string_view query) {
    std::multimap<std::string, std::string> out;
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        auto eq = pair.find('=');
        // Decoding follows the splitting, so `a=1%262` is one pair with the value `1&2`. Only the
        // first `=` divides: `a=b=c` has the value `b=c`.
        std::string key = percent_decode(pair.substr(0, eq), true);
        std::string value =
            eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1), true);
        out.emplace(std::move(key), std::move(value));
    }
    return out;
}

std::vector<std::string> split_path(std::string_view path) {
    // Split before decoding, so that an encoded "/" stays inside its segment.
    std::vector<std::string> segments;
    size_t start = path.starts_with('/') ? 1 : 0;
    // The bound includes path.size() so that the trailing-slash test sees that position. `/a//b`
    // gives `a`, an empty segment and `b`; `/a/` gives just `a`, and `/` gives none.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end == start && end == path.size()) break;  // trailing slash
        segments.push_back(percent_decode(path.substr(start, end - start), false));
        start = end + 1;
    }
    return segments;
}

std::string_view status_reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 409:
            return "Conflict";
        case 422:
            return "Unprocessable Entity";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace standin
