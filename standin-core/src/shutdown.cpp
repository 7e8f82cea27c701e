/*
 * Answers a shutdown request in the configured mode and, in the normal and slow modes, schedules
 * the exit of the process. handle_shutdown chooses the reply, while begin_shutdown sets
 * ctx.shutting_down, announces the state and arms the timer, so the reply is returned before the
 * exit comes.
 */
#include "shutdown.hpp"

#include "log.hpp"

namespace standin {
namespace {
const char* kOk =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnull";
const char* kNoContent = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
}  // namespace

void begin_shutdown(Ctx& ctx, int grace_ms) {
    // The first call fixes the grace; a repeated request still gets its reply but arms no second
    // timer.
    if (ctx.shutting_down) return;
    ctx.shutting_down = true;
    ctx.readiness.set({"shutting_down", "Shutting down", std::nullopt});
    ctx.after(grace_ms, [&ctx] { ctx.exit_process(ctx.options.exit_code); });
}

Response handle_shutdown(Ctx& ctx, const Req& req) {
    // Only the native side beside us may stop the core.
    if (!is_loopback_address(req.peer))
        return Response::detail(403, "Shutdown is only accepted from loopback");
    Response resp;
    switch (ctx.options.shutdown) {
        case ShutdownMode::normal:
            resp.raw = kOk;
            begin_shutdown(ctx, 200);
            break;
        case ShutdownMode::ignore:
            resp.raw = kOk;
            break;
        case ShutdownMode::no_reply:
            resp.never = true;
            break;
        case ShutdownMode::status_204:
            resp.raw = kNoContent;
            break;
        case ShutdownMode::slow:
            resp.raw = kOk;
            begin_shutdown(ctx, ctx.options.shutdown_slow_ms);
            break;
    }
    return resp;
}

}  // namespace standin
