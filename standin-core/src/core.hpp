#pragma once
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "audio_hub.hpp"
#include "cors.hpp"
#include "journal.hpp"
#include "options.hpp"
#include "readiness.hpp"
#include "router.hpp"
#include "store.hpp"
#include "ws_hub.hpp"

namespace standin {

using Clock = std::chrono::steady_clock;

// One operation answers `answer` in place of its own, `times` calls long (-1: for ever).
struct AnswerRule {
    std::string op;
    json answer;
    int times = -1;
};

// Everything a handler may touch. One thread runs it all, so nothing here is locked.
struct Ctx {
    Ctx(boost::asio::io_context& io_context, Options opts, Store st);

    boost::asio::io_context& io;
    Options options;
    Store store;
    Readiness readiness;
    WsHub ws;
    AudioHub audio;
    Journal journal;
    Router router;
    OriginPolicy origins;
    std::vector<FailRule> fail_rules;
    std::vector<DelayRule> delay_rules;
    std::vector<AnswerRule> answer_rules;
    std::map<std::string, int> open_calls;  // per operation: arrived, answer not yet written
    Clock::time_point paused_until{};
    bool pause_holds = false;  // held requests are answered when the pause ends; otherwise dropped
    int port = 0;
    std::function<void(int code)> exit_process;  // flushes, closes, exits
    bool shutting_down = false;

    // Runs `fn` after `ms` on the core's thread.
    void after(int ms, std::function<void()> fn);
    void push(const json& message) { ws.broadcast(message); }
    void push_log(json log);
    void toast(const std::string& type, const std::string& text);
};

}  // namespace standin
