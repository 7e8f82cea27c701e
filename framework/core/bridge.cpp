/*
 * Carries calls from a page to native code and brings answers and events back as script text. The
 * injected script puts the token before the JSON of a call and keeps its promise in a map under
 * the call's id. accept_page_message checks and unpacks that text, and answer_script later quotes
 * the same id so that the page settles the right promise. The token given to bridge_script must be
 * the one passed to accept_page_message, or the page's calls are dropped.
 */
#include "framework/core/bridge.hpp"

#include <fmt/format.h>

#include <array>

#include "framework/core/origin.hpp"
#include "platform/random.hpp"
#include "platform/text/base64.hpp"

namespace corvane::fw {
namespace {

// corvanePost is the web window's: it hands a text to the native side (see WebWindowOptions).
constexpr std::string_view kBridgeScript = R"JS((function () {
  'use strict';
  if (window.__CORVANE_BRIDGE__) return;
  const token = '@TOKEN@';
  const post = corvanePost;
  const pending = new Map();
  const listeners = new Map();
  let nextCall = 1;
  let nextListener = 1;
  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
    return btoa(text);
  }
  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      const id = nextCall++;
      const message = { id: id, cmd: String(cmd) };
      if (args instanceof ArrayBuffer) message.bytes = base64(new Uint8Array(args));
      else if (ArrayBuffer.isView(args)) message.bytes = base64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
      else message.args = args === undefined ? {} : args;
      pending.set(id, { resolve: resolve, reject: reject });
      try {
        post(token + JSON.stringify(message));
      } catch (error) {
        pending.delete(id);
        reject(String(error));
      }
    });
  }
  function listen(event, callback) {
    const id = nextListener++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, callback);
    return Promise.resolve(function unlisten() {
      const forEvent = listeners.get(event);
      if (forEvent) forEvent.delete(id);
    });
  }
  const ipc = Object.freeze({
    answer: function (id, ok, value) {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      (ok ? call.resolve : call.reject)(value);
    },
    event: function (event, payload) {
      const forEvent = listeners.get(event);
      if (!forEvent) return;
      for (const [id, callback] of Array.from(forEvent)) {
        try { callback({ event: event, id: id, payload: payload }); } catch (error) { console.error(error); }
      }
    }
  });
  Object.defineProperty(window, '__CORVANE_IPC__', { value: ipc });
  Object.defineProperty(window, '__CORVANE_BRIDGE__', { value: Object.freeze({ invoke: invoke, listen: listen }) });
})();
)JS";

}  // namespace

// The indent of -1 keeps the text on one line, and false leaves non-ASCII characters unescaped.
// The default error handler would throw on a bad byte.
std::string json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<PageCall> accept_page_message(std::string_view message, std::string_view page_uri,
                                            std::string_view window_label, std::string_view token,
                                            const Capability& capability) {
    // A page without an authority, such as about:blank, has an empty origin, which covers_origin
    // refuses.
    if (!capability.covers_window(window_label) || !capability.covers_origin(origin_of(page_uri)))
        return std::nullopt;
    // Size and token first: nothing a page without the token sends is ever parsed.
    if (message.size() > kMaxPageMessage || message.size() < token.size() || token.empty())
        return std::nullopt;
    // The differences of all bytes are gathered before the result is tested, so the time taken
    // does not show where the first mismatch lies. The size check above keeps message[i] in range.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < token.size(); ++i)
        difference |= static_cast<unsigned char>(message[i] ^ token[i]);
    if (difference != 0) return std::nullopt;
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // and so is dropped on the next line.
    const Json parsed = Json::parse(message.substr(token.size()), nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    const auto id = parsed.find("id");
    const auto command = parsed.find("cmd");
    // The page counts its ids up from 1 and the parser stores those as unsigned, so a negative,
    // fractional or quoted id is refused.
    if (id == parsed.end() || !id->is_number_unsigned() || command == parsed.end() || !command->is_string())
        return std::nullopt;
    // The body starts as an empty object, so a call with neither bytes nor args reads as one
    // without arguments. If both are present, bytes wins.
    PageCall call{id->get<std::uint64_t>(), command->get<std::string>(), Json::object()};
    if (auto bytes = parsed.find("bytes"); bytes != parsed.end()) {
        if (!bytes->is_string()) return std::nullopt;
        auto decoded = text::decode_base64(bytes->get<std::string>());
        if (!decoded) return std::nullopt;
        call.body = std::move(*decoded);
    } else if (auto args = parsed.find("args"); args != parsed.end()) {
        // Any JSON type is accepted here; read_arg reports a body that is not an object as a
        // missing key.
        call.body = *args;
    }
    return call;
}

std::string new_bridge_token() {
    std::array<unsigned char, 16> random{};
    platform::fill_random(random);
    std::string token;
    // Two digits per byte keep the leading zero, so 10 becomes "0a" and 16 bytes always give 32
    // characters.
    for (unsigned char byte : random) token += fmt::format("{:02x}", byte);
    return token;
}

std::string bridge_script(std::string_view token) {
    std::string script(kBridgeScript);
    // 7 is the length of the placeholder. The token goes into a single-quoted script literal
    // without escaping, so it must hold no quote, backslash or line break; hex digits meet that.
    script.replace(script.find("@TOKEN@"), 7, token);
    return script;
}

std::string answer_script(std::uint64_t id, bool ok, const Json& value) {
    // The && makes the script do nothing in a page that has no bridge. Id 7 answered with the
    // string ok ends in answer(7,true,"ok").
    return fmt::format("window.__CORVANE_IPC__&&window.__CORVANE_IPC__.answer({},{},{});", id, ok,
                       json_text(value));
}

std::string event_script(std::string_view event, const Json& payload) {
    // The event name goes through Json too, so quotes in it are escaped and it arrives as a script
    // string.
    return fmt::format("window.__CORVANE_IPC__&&window.__CORVANE_IPC__.event({},{});",
                       json_text(Json(std::string(event))), json_text(payload));
}

}  // namespace corvane::fw
