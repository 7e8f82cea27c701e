/*
 * Takes a parsed HTTP request to its response. The target is split, Host and Origin are checked,
 * preflights are answered, and the rest is routed to test control, shutdown, avatar pictures or an
 * operation's handler. Operations are journaled before anything can refuse or delay them, and
 * rules set by test control may then fail, replace or hold their answer. A call counted as open on
 * arrival is counted down after its answer is written, so both steps must stay paired.
 */
#include "dispatch.hpp"

#include <fmt/core.h>

#include "avatar_files.hpp"
#include "control.hpp"
#include "log.hpp"
#include "multipart.hpp"
#include "shutdown.hpp"

namespace standin {
namespace {

// No value means the request may go on. The same Host text feeds both checks, as the origin may be
// compared with it.
std::optional<Response> check_origin(Ctx& ctx, const Req& req) {
    std::string host = req.header("host");
    if (!host_header_allowed(ctx.origins, host)) return error_response(ctx, 403, "Host not allowed");
    if (!origin_allowed(ctx.origins, req.header("origin"), host))
        return error_response(ctx, 403, "Origin not allowed");
    return std::nullopt;
}

void add_cors_headers(const Req& req, Response& resp) {
    std::string origin = req.header("origin");
    if (origin.empty()) return;
    // Echoes the caller's origin, which has passed the check by now. "Vary" keeps a cache from
    // giving this answer to another origin.
    resp.headers.emplace_back("Access-Control-Allow-Origin", origin);
    resp.headers.emplace_back("Vary", "Origin");
}

Response preflight(const Req& req) {
    Response resp;
    resp.status = 204;
    resp.body.clear();
    add_cors_headers(req, resp);
    resp.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    std::string asked = req.header("access-control-request-headers");
    // The requested headers are granted as asked, without a list to maintain.
    if (!asked.empty()) resp.headers.emplace_back("Access-Control-Allow-Headers", asked);
    resp.headers.emplace_back("Access-Control-Max-Age", "600");
    if (req.header("access-control-request-private-network") == "true")
        resp.headers.emplace_back("Access-Control-Allow-Private-Network", "true");
    return resp;
}

// Keeps a body readable in the journal: null when empty, fields for a form, parsed JSON, or else
// the plain text. A form that cannot be parsed leaves only its size in bytes, and files are noted
// by name, size and type without their contents.
json journal_body(const Req& req) {
    if (req.body.empty()) return nullptr;
    if (req.header("content-type").starts_with("multipart/form-data")) {
        auto form = parse_multipart(req.header("content-type"), req.body);
        if (!form) return req.body.size();
        json out = json::object();
        for (const auto& part : *form) {
            json value = part.filename ? json{{"filename", *part.filename},
                                              {"size", part.data.size()},
                                              {"type", part.content_type}}
                                       : json(part.data);
            // A repeated field turns into a list: "a" and then "b" under one name give ["a", "b"].
            // Single values are strings or objects, so an array here can only come from an earlier
            // repeat.
            if (out.contains(part.name)) {
                if (!out[part.name].is_array()) out[part.name] = json::array({out[part.name]});
                out[part.name].push_back(value);
            } else {
                out[part.name] = value;
            }
        }
        return out;
    }
    json parsed = json::parse(req.body, nullptr, false);
    return parsed.is_discarded() ? json(req.body) : parsed;
}

void record(Ctx& ctx, const Req& req) {
    json query = json::object();
    for (const auto& [k, v] : req.query) query[k] = v;
    json entry = {{"op", req.op},   {"method", req.method},      {"path", req.path},
                  {"query", query}, {"body", journal_body(req)}, {"ws_in", false}};
    // How many calls of the same operation were still unanswered when this one arrived.
    if (!req.op.empty()) entry["overlap"] = ctx.open_calls[req.op]++;
    ctx.journal.add(std::move(entry));
}

// Uses up one call of the first rule for the operation. The rule is copied before the count goes
// down, because the last use erases it: times 2 becomes 1, then 0 and gone. A count of -1 stays.
std::optional<DelayRule> take_delay(Ctx& ctx, const std::string& op) {
    for (auto it = ctx.delay_rules.begin(); it != ctx.delay_rules.end(); ++it) {
        if (it->op != op) continue;
        DelayRule rule = *it;
        if (it->times > 0 && --it->times == 0) ctx.delay_rules.erase(it);
        return rule;
    }
    return std::nullopt;
}

std::optional<Response> injected_failure(Ctx& ctx, const std::string& op) {
    for (auto it = ctx.fail_rules.begin(); it != ctx.fail_rules.end(); ++it) {
        if (it->op != op) continue;
        // The text is built before the rule may be erased, since it can come from the rule itself.
        std::string detail = it->detail.empty() ? fmt::format("Injected failure of {}", op) : it->detail;
        Response resp = error_response(ctx, it->status, detail);
        if (it->times > 0 && --it->times == 0) ctx.fail_rules.erase(it);
        return resp;
    }
    return std::nullopt;
}

std::optional<json> given_answer(Ctx& ctx, const std::string& op) {
    for (auto it = ctx.answer_rules.begin(); it != ctx.answer_rules.end(); ++it) {
        if (it->op != op) continue;
        json answer = it->answer;
        if (it->times > 0 && --it->times == 0) ctx.answer_rules.erase(it);
        return answer;
    }
    return std::nullopt;
}

Response handle_routed(Ctx& ctx, Req& req, const Route& route);

Response route(Ctx& ctx, Req& req) {
    // Control calls leave before any journaling, so a test's own steering does not appear among
    // the calls it inspects.
    if (req.path.starts_with("/__standin/")) return handle_control(ctx, req);
    if (req.method == "POST" && req.path == "/shutdown") {
        // No operation is set at this point, so a shutdown is journaled without an overlap and not
        // counted as open.
        record(ctx, req);
        return handle_shutdown(ctx, req);
    }
    if (req.method == "GET" && req.path.starts_with(kAvatarFilesPrefix)) {
        // Not an operation, but journaled and failable like one: the studio's picture retries are tested.
        req.op = "avatarFile";
        record(ctx, req);
        if (auto failure = injected_failure(ctx, req.op)) return *failure;
        try {
            return avatar_file(ctx, req);
        } catch (const HttpError& e) {
            return error_response(ctx, e.status, e.detail);
        }
    }
    Match match = ctx.router.match(req.method, req.segments);
    // A known path with the wrong method gives 405, an unknown path 404; neither is journaled.
    if (!match.route)
        return error_response(ctx, match.method_mismatch ? 405 : 404,
                              match.method_mismatch ? "Method Not Allowed" : "Not Found");
    // Must be set before recording, which stores the operation and counts it as open.
    req.op = match.route->op;
    req.params = std::move(match.params);
    record(ctx, req);
    // Checked after recording, so calls refused during startup still show in the journal. "ping"
    // is answered in any state.
    if (req.op != "ping" && !ctx.readiness.ready() && !ctx.options.serve_early)
        return error_response(ctx, 503, "Core is " + ctx.readiness.current().state);
    auto delay = take_delay(ctx, req.op);
    // A late delay runs the handler when the wait is over, so it sees the state of that moment. An
    // ordinary delay runs the handler at once and holds back only the finished answer.
    if (delay && delay->late) {
        Response held;
        held.delay_ms = delay->ms;
        // The request is copied because the original may be gone by then; `mutable` lets the
        // handler change that copy. The route is held by pointer, so the router's entry must stay
        // in place meanwhile.
        held.deferred = [&ctx, req, route = match.route]() mutable {
            return handle_routed(ctx, req, *route);
        };
        return held;
    }
    Response resp = handle_routed(ctx, req, *match.route);
    if (delay) resp.delay_ms += delay->ms;
    return resp;
}

Response handle_routed(Ctx& ctx, Req& req, const Route& route) {
    // Failures come before given answers, so a call that is made to fail does not use up an answer
    // rule. Either one keeps the real handler from running, with its effects on the store.
    if (auto failure = injected_failure(ctx, req.op)) return *failure;
    if (auto answer = given_answer(ctx, req.op)) return Response::of(*answer);
    try {
        return route.handler(ctx, req);
    } catch (const HttpError& e) {
        return error_response(ctx, e.status, e.detail);
    } catch (const json::exception& e) {
        // A body of the wrong shape reaches a handler as a type error of the JSON library.
        return error_response(
            ctx, 422,
            json::array({{{"loc", json::array({"body"})}, {"msg", e.what()}, {"type", "value_error"}}}));
    } catch (const std::exception& e) {
        // One bad request must not take the whole core down.
        log_error(fmt::format("{} {} failed: {}", req.method, req.path, e.what()));
        return error_response(ctx, 500, "Internal error");
    }
}

}  // namespace

// The path ends at the first question mark; without one the whole target is the path and the query
// is empty.
void parse_target(Req& req) {
    auto q = req.target.find('?');
    req.path = req.target.substr(0, q);
    req.segments = split_path(req.path);
    req.query = q == std::string::npos ? decltype(req.query){}
                                       : parse_query(std::string_view(req.target).substr(q + 1));
}

Response error_response(const Ctx& ctx, int status, const json& detail) {
    // Flattens a list of errors into one line: loc ["body", "name"] with msg "missing" gives
    // "body.name: missing", and further errors follow after "; ". Numbers in a location are
    // written as JSON.
    if (ctx.options.detail_text && detail.is_array()) {
        std::string text;
        for (const auto& item : detail) {
            std::string loc;
            for (const auto& part : item.value("loc", json::array()))
                loc += (loc.empty() ? "" : ".") + (part.is_string() ? part.get<std::string>() : part.dump());
            text += (text.empty() ? "" : "; ") + loc + ": " + item.value("msg", "");
        }
        return Response::of({{"detail", text}}, status);
    }
    return Response::of({{"detail", detail}}, status);
}

// Upgrades pass the same Host and Origin checks as plain requests. The parsed path and query stay
// in `req` for the caller.
std::optional<Response> check_upgrade(Ctx& ctx, Req& req) {
    parse_target(req);
    return check_origin(ctx, req);
}

Response dispatch(Ctx& ctx, Req& req) {
    parse_target(req);
    // Comes before the preflight answer, so a refused origin gets no CORS headers at all.
    if (auto refusal = check_origin(ctx, req)) return *refusal;
    if (req.method == "OPTIONS") return preflight(req);
    Response resp = route(ctx, req);
    if (!req.op.empty()) {
        // Counts the call down again once the answer is written, then runs the callback that was
        // there before. The operation's name is copied, as the request may not live that long.
        resp.after_write = [&ctx, op = req.op, then = std::move(resp.after_write)] {
            --ctx.open_calls[op];
            if (then) then();
        };
    }
    add_cors_headers(req, resp);
    // The general latency is added to delays set by rules; control and shutdown calls stay prompt.
    if (!req.path.starts_with("/__standin/") && req.path != "/shutdown")
        resp.delay_ms += ctx.options.latency_ms;
    return resp;
}

void log_request(Ctx&, const Req& req, int status, Clock::duration took) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    // Server errors log as errors, 4xx as warnings, the rest as info.
    Level level = status >= 500 ? Level::error : status >= 400 ? Level::warn : Level::info;
    log_line(level, fmt::format("{} {} {} {}ms", req.method, redact_target(req.target), status, ms));
}

}  // namespace standin
