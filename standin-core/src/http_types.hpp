#pragma once
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace standin {

using nlohmann::json;

struct Req {
    std::string method;
    std::string target;                 // raw, as received
    std::string path;                   // raw path without the query
    std::vector<std::string> segments;  // percent-decoded
    std::multimap<std::string, std::string> query;
    std::map<std::string, std::string> params;   // path slots
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
    std::string peer;  // address of the client
    std::string op;    // operation name once routed

    std::string header(const std::string& lower_name) const {
        auto it = headers.find(lower_name);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct Response {
    int status = 200;
    std::string body = "null";
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    int delay_ms = 0;                    // held back before it is written
    std::string raw;                     // written as it stands instead of a formatted answer
    bool never = false;                  // read, never answered
    bool close = false;                  // close the connection after writing
    std::function<void()> after_write;   // runs once the answer is out
    std::function<Response()> deferred;  // when set: computes the real answer once delay_ms has passed

    static Response of(const json& value, int status = 200) {
        Response r;
        r.status = status;
        r.body = value.dump(-1, ' ', false, json::error_handler_t::replace);
        return r;
    }
    static Response text(const std::string& value) { return of(json(value)); }
    static Response detail(int status, const std::string& text) { return of(json{{"detail", text}}, status); }
};

// Thrown by handlers, turned into an answer by the dispatcher.
struct HttpError : std::runtime_error {
    int status;
    json detail;
    HttpError(int s, json d) : std::runtime_error("http error"), status(s), detail(std::move(d)) {}
};

[[noreturn]] void fail(int status, const std::string& detail);
[[noreturn]] void fail_validation(const std::string& where, const std::string& name, const std::string& msg,
                                  const std::string& type);

// Query and path readers. Missing required values, non-boolean booleans and non-numbers give 422.
std::string q_str(const Req& req, const std::string& name);
std::optional<std::string> q_opt(const Req& req, const std::string& name);
bool q_bool(const Req& req, const std::string& name);
bool q_bool(const Req& req, const std::string& name, bool fallback);
std::optional<double> q_num(const Req& req, const std::string& name);
const std::string& path_param(const Req& req, const std::string& name);
json body_json(const Req& req);
json body_object(const Req& req);
// The body when there is one, else null.
json body_or_null(const Req& req);

std::string percent_decode(std::string_view text, bool plus_is_space);
std::multimap<std::string, std::string> parse_query(std::string_view query);
std::vector<std::string> split_path(std::string_view path);
std::string_view status_reason(int status);

}  // namespace standin
