/*
 * Lets tests steer the running core over HTTP: push messages, change readiness, play audio, inject
 * failures, delays and answers, patch the store, pause, exit or reset. The entry point checks the
 * option and the caller's address, then hands over to one chain of path checks and turns thrown
 * errors into responses. Most routes only change state in the context, and the failure, delay and
 * answer rules take effect later, when the dispatcher handles a matching operation.
 */
#include "control.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "dispatch.hpp"
#include "log.hpp"

namespace standin {
namespace {

// An empty body counts as an empty object, so routes whose fields all have defaults can be called
// without one. Parsing is done without exceptions; bad JSON and non-objects such as a list both
// end in 422.
json control_body(const Req& req) {
    if (req.body.empty()) return json::object();
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) fail(422, "Expected a JSON object");
    return body;
}

// Every `token` in the text replaced by the wall-clock time now, in milliseconds to the microsecond.
std::string stamped(std::string text, const std::string& token) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    char time[32];
    // Dividing by 1000.0 keeps the microseconds as decimals: 1500 microseconds print as "1.500".
    std::snprintf(time, sizeof time, "%.3f",
                  std::chrono::duration_cast<std::chrono::microseconds>(now).count() / 1000.0);
    const std::string_view stamp = time;
    // The search goes on behind the inserted stamp. Starting at the same place again could find
    // the token inside the stamp, for instance a token "1", and loop without end.
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + stamp.size()))
        text.replace(at, token.size(), stamp);
    return text;
}

// A "timeline" takes precedence and starts a run of phases; otherwise one fixed state is set. The
// answer is the readiness as it stands after the change.
Response set_state(Ctx& ctx, const json& body) {
    if (body.contains("timeline")) {
        auto phases = parse_timeline(body["timeline"].get<std::string>());
        if (!phases) fail(400, phases.error());
        ctx.readiness.start(*phases);
    } else {
        CoreReadiness r;
        r.state = body.value("state", "starting");
        // A message or progress of another type, null included, is ignored here, whereas a
        // non-string "state" throws and ends as 422.
        if (body.contains("message") && body["message"].is_string())
            r.message = body["message"].get<std::string>();
        if (body.contains("progress") && body["progress"].is_number())
            r.progress = body["progress"].get<double>();
        ctx.readiness.set(r);
    }
    return Response::of(ctx.readiness.current().to_json());
}

// Queues its parts in a fixed order: text frame, odd frame, tone, then gap and a second tone. One
// request can therefore test a client against a mixed stream.
Response audio(Ctx& ctx, const json& body) {
    double freq = body.value("freq", 440.0);
    if (body.contains("text_frame"))
        ctx.audio.text_frame(body["text_frame"].is_string() ? body["text_frame"].get<std::string>()
                                                            : "not audio");
    // A regular 20 ms frame has 320 samples of two bytes, 640 in all; 641 bytes leave half a
    // sample at the end.
    if (body.value("odd", false)) ctx.audio.raw_frame(std::string(641, '\0'));
    // "samples" wins over "ms", which is converted by the rate: 20 ms give 20 * 16000 / 1000 = 320
    // samples.
    int samples = body.contains("samples") ? body["samples"].get<int>()
                  : body.contains("ms")    ? body["ms"].get<int>() * AudioHub::kRate / 1000
                                           : 0;
    if (samples > 0) ctx.audio.tone(samples, freq);
    // The gap needs a tone on both sides, so it is skipped when there are no samples.
    if (body.contains("gap_ms") && samples > 0) {
        ctx.audio.gap(body["gap_ms"].get<int>());
        ctx.audio.tone(samples, freq);
    }
    return Response::of(true);
}

Response do_control(Ctx& ctx, Req& req) {
    const std::string& path = req.path;
    if (req.method == "GET" && path == "/__standin/journal") {
        auto since = q_num(req, "since").value_or(0);
        return Response::of(ctx.journal.since(static_cast<std::uint64_t>(since)));
    }
    // A picture for answers that carry a generated image by a relative address.
    if (req.method == "GET" && path == "/__standin/generated.svg") {
        Response r;
        r.body = std::string(
            "<svg xmlns='http://www.w3.org/2000/svg' width='96' height='64'><rect width='96' height='64' "
            "fill='#6b8afd'/></svg>");
        r.content_type = "image/svg+xml";
        return r;
    }
    if (req.method != "POST") fail(404, "Not Found");
    // Parsed before the path is looked at, so a malformed body gets 422 even on an unknown path.
    json body = control_body(req);
    if (path == "/__standin/emit") {
        // A list goes out in order, `interval_ms` apart (at once without one). With `stamp`, that text in a
        // message's "text" becomes the wall-clock milliseconds of its push, for timing it up to the screen.
        if (body.contains("messages") && body["messages"].is_array()) {
            // A negative interval is treated as 0.
            int interval = std::max(0, body.value("interval_ms", 0));
            std::string stamp = body.value("stamp", "");
            // Takes the message by value and stamps it when it runs, so a delayed message carries
            // the time of its own push. The stamp text is captured by copy because the timers fire
            // after this function has returned.
            auto send = [&ctx, stamp](json message) {
                if (!stamp.empty() && message.contains("text") && message["text"].is_string())
                    message["text"] = stamped(message["text"].get<std::string>(), stamp);
                ctx.push(message);
            };
            int at = 0;
            // With an interval of 100, three messages go out at 0, 100 and 200 ms. With 0, `at`
            // stays 0 and the whole list is sent directly, in order, before the answer.
            for (const auto& message : body["messages"]) {
                if (at == 0)
                    send(message);
                else
                    ctx.after(at, [send, message] { send(message); });
                at += interval;
            }
            return Response::of(true);
        }
        // Without a "message" key the body itself is the message.
        json message = body.contains("message") ? body["message"] : body;
        ctx.push(message);
        return Response::of(true);
    }
    if (path == "/__standin/state") return set_state(ctx, body);
    if (path == "/__standin/audio") return audio(ctx, body);
    if (path == "/__standin/fail") {
        // Rules are appended, not replaced: with two for one operation, the earlier serves until
        // its count runs out. The default of -1 does not run out, as only positive counts are
        // taken down.
        ctx.fail_rules.push_back({body.at("op").get<std::string>(), body.value("status", 500),
                                  body.value("detail", ""), body.value("times", -1)});
        return Response::of(true);
    }
    if (path == "/__standin/delay") {
        // A new rule for an operation replaces its earlier one; ms 0 removes it.
        std::string op = body.at("op").get<std::string>();
        std::erase_if(ctx.delay_rules, [&](const DelayRule& r) { return r.op == op; });
        int ms = body.value("ms", 0);
        if (ms > 0) ctx.delay_rules.push_back({op, ms, body.value("times", -1), body.value("late", false)});
        return Response::of(true);
    }
    if (path == "/__standin/answer") {
        // Like a delay rule, a new rule for an operation replaces its earlier one.
        std::string op = body.at("op").get<std::string>();
        std::erase_if(ctx.answer_rules, [&](const AnswerRule& r) { return r.op == op; });
        // Leaving "answer" out just removes the earlier rule; an explicit null is kept and given
        // as the answer.
        if (body.contains("answer"))
            ctx.answer_rules.push_back({op, body["answer"], body.value("times", -1)});
        return Response::of(true);
    }
    if (path == "/__standin/corvane") {
        // The fixture's configurations are a list, which a merge patch replaces whole: this patches one
        // Corvane.
        json& config = ctx.store.config(body.at("config").get<std::string>());
        std::string name = body.at("name").get<std::string>();
        // A merge patch changes the keys it names, removes those set to null and leaves the others
        // as they are.
        if (body.contains("patch")) ctx.store.corvane(config, name).merge_patch(body["patch"]);
        if (body.contains("file")) ctx.store.corvane_file(config, name).merge_patch(body["file"]);
        return Response::of(true);
    }
    if (path == "/__standin/ws/close") {
        // {"audio": true} drops the audio streams instead of the message sockets.
        if (body.value("audio", false))
            ctx.audio.close_all(1001);
        else
            ctx.ws.close_all(1001);
        return Response::of(true);
    }
    if (path == "/__standin/pause") {
        // The deadline is on the steady clock, so a change of the wall clock does not move it.
        ctx.paused_until = Clock::now() + std::chrono::milliseconds(body.value("ms", 1000));
        ctx.pause_holds = body.value("hold", false);
        return Response::of(true);
    }
    if (path == "/__standin/exit") {
        int code = body.value("code", 0);
        Response resp = Response::of(true);
        int after = body.value("after_ms", 0);
        // The exit is scheduled only once this answer has been written; the caller thus learns
        // that its request was accepted before the process goes.
        resp.after_write = [&ctx, code, after] {
            ctx.after(after, [&ctx, code] { ctx.exit_process(code); });
        };
        return resp;
    }
    if (path == "/__standin/reset") {
        // Failure rules return to those given by option, while delay and answer rules start empty.
        // `open_calls` is left alone, because calls still in flight will each count down by one
        // when their answer is written.
        ctx.store.reset();
        ctx.journal.clear();
        ctx.fail_rules = ctx.options.fail;
        ctx.delay_rules.clear();
        ctx.answer_rules.clear();
        ctx.paused_until = {};
        return Response::of(true);
    }
    fail(404, "Not Found");
}

}  // namespace

Response handle_control(Ctx& ctx, Req& req) {
    // The authorization page that authorizeMcpServer hands out; it only says so.
    if (req.method == "GET" && req.segments.size() == 3 && req.segments[1] == "oauth") {
        // Served ahead of the two checks below, so this page works without test control and from
        // other machines.
        Response page;
        page.content_type = "text/html; charset=utf-8";
        page.body = "<!doctype html><title>Authorized</title><p>Authorized. You can close this window.</p>";
        return page;
    }
    if (!ctx.options.test_control) return error_response(ctx, 404, "Not Found");
    if (!is_loopback_address(req.peer))
        return error_response(ctx, 403, "Test control is only accepted from loopback");
    try {
        // The dispatcher calls this function outside its own error handling, so exceptions must be
        // turned into responses here. A missing required field, raised by `at`, becomes a 422.
        return do_control(ctx, req);
    } catch (const HttpError& e) {
        return error_response(ctx, e.status, e.detail);
    } catch (const json::exception& e) {
        return error_response(ctx, 422, e.what());
    }
}

}  // namespace standin
