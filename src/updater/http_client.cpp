/*
 * Fetches one URL over https with libcurl and gives back the answer or an error. http_get keeps a
 * Transfer on its stack; while curl_easy_perform runs, on_header and on_body fill it and may break
 * the transfer off. Afterwards http_get looks at the Transfer's flags before curl's result code,
 * because a deliberate stop also shows up as a curl error. The body goes either into the response
 * or into the caller's PackageBuffer, under the same limit.
 */
#include "src/updater/http_client.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>

namespace corvane::updater {
namespace {

// Concurrent first callers wait here until the one global initialisation is done.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Folds only the line, so name must be passed in lower case. The cast matters because tolower is
// undefined for negative char values.
bool iequals_prefix(std::string_view line, std::string_view name) {
    if (line.size() < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    return true;
}

// Header lines arrive with their line end, which parse_content_length would reject: " 42\r\n"
// becomes "42".
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The state of one request, handed to both callbacks as their user pointer, so it must stay in
// place until curl_easy_perform returns.
struct Transfer {
    CURL* curl = nullptr;
    std::uint64_t max_body = 0;
    const ChunkCallback* on_chunk = nullptr;
    PackageBuffer* into = nullptr;
    std::optional<std::uint64_t> content_length;
    HttpResponse response;
    bool started = false;
    bool stopped_on_status = false;
    bool too_large = false;
};

// Called for each header line. Returning anything but the full size would abort the transfer. A
// length that does not parse leaves content_length empty, and the body is then bounded by the
// running count in on_body alone.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    // Every response of a redirect chain starts with its status line; only the last one counts.
    if (line.starts_with("HTTP/"))
        t.content_length.reset();
    else if (iequals_prefix(line, "content-length:"))
        t.content_length = parse_content_length(trim(line.substr(15)));
    return size * count;
}

// The first call judges the status and the announced size; every call then measures its piece
// before announcing and storing it, so neither callback nor storage sees bytes past the limit.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (!t.started) {
        t.started = true;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.response.status);
        if (t.response.status < 200 || t.response.status > 299) {
            // Tells http_get to return the bare status instead of curl's write error.
            t.stopped_on_status = true;
            return CURL_WRITEFUNC_ERROR;
        }
        // A length of 0 is treated as unknown, so total is either absent or positive.
        if (t.content_length && *t.content_length != 0) t.response.total = t.content_length;
        // Comes before expect and reserve, so an announced size can't make them ask for more than
        // max_body.
        if (t.response.total && *t.response.total > t.max_body) {
            t.too_large = true;
            return CURL_WRITEFUNC_ERROR;
        }
        if (t.response.total) {
            if (t.into)
                t.into->expect(*t.response.total);
            else
                t.response.body.reserve(*t.response.total);
        }
    }
    // The announced size may be missing or wrong, so the real count is checked as well: with a
    // limit of 100 and 80 held, 20 more bytes pass and 21 stop the transfer.
    std::size_t held = t.into ? t.into->size() : t.response.body.size();
    if (held + n > t.max_body) {
        t.too_large = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // The second test is for an empty std::function, the default argument, which would throw when
    // called.
    if (t.on_chunk && *t.on_chunk) (*t.on_chunk)(n, t.response.total);
    if (t.into)
        t.into->append({data, n});
    else
        t.response.body.append(data, n);
    return n;
}

}  // namespace

// Takes "42" and "+42"; "", "+", "-1" and "12a" give no value, nor does a number beyond 64 bits.
std::optional<std::uint64_t> parse_content_length(std::string_view value) {
    // Spaces fall outside this range too, so the caller has to trim first.
    for (char c : value)
        if (c < 0x21 || c > 0x7e) return std::nullopt;
    // from_chars knows no leading plus. Only one is removed, so "++1" still fails.
    if (value.starts_with('+')) value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars stops at the first non-digit without an error, so "12,12" is caught only by
    // comparing the end.
    if (ec != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    return n;
}

// Any status the server gives is a value, not an error: a 404 comes back as a response with an
// empty body, and the caller must look at status. Errors mean a failed transfer or a body over the
// limit.
std::expected<HttpResponse, HttpError> http_get(std::string_view url, std::string_view accept,
                                                const TransportSettings& transport, std::uint64_t max_body,
                                                const ChunkCallback& on_chunk, PackageBuffer* into) {
    init_curl_once();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return std::unexpected(HttpError{HttpError::Kind::client, "failed to create an HTTP client"});
    // curl needs a terminating NUL, which a string_view does not promise.
    std::string url_text(url);
    std::string accept_header = fmt::format("Accept: {}", accept);
    // curl keeps the pointer to this list without copying it, so the list must live until the
    // transfer is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, accept_header.c_str()), &curl_slist_free_all);
    // Zeroed so that an empty first byte later means curl left no detail.
    char errbuf[CURL_ERROR_SIZE] = {};
    Transfer t{.curl = curl.get(), .max_body = max_body, .on_chunk = &on_chunk, .into = into};

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url_text.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent.data());  // a literal, so NUL-terminated
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Plain http would let anyone on the path swap the manifest or the package, also through a redirect.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host being contacted.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!transport.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, transport.ca_file.c_str());
    // A stalled server must not hold an install open forever.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(transport.connect_timeout.count() * 1000));
    // There is no limit on the total time: a large package on a slow line may take as long as
    // bytes keep coming.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, transport.low_speed_limit);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(transport.low_speed_time.count()));
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 100L * 1024);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);

    CURLcode rc = curl_easy_perform(h);
    // Both flags are tested before rc, which after a refusal in on_body holds only a generic write
    // error.
    if (t.stopped_on_status) return HttpResponse{.status = t.response.status};
    if (t.too_large)
        return std::unexpected(
            HttpError{HttpError::Kind::too_large,
                      fmt::format("the answer of {} exceeds the limit of {} bytes", url, max_body)});
    if (rc != CURLE_OK) {
        std::string detail = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        return std::unexpected(HttpError{HttpError::Kind::client,
                                         fmt::format("error sending request for url ({}): {}", url, detail)});
    }
    // An answer without a body, such as a 204, never reaches on_body, so its status is still unset
    // and has to be fetched and judged here.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &t.response.status);
    if (t.response.status < 200 || t.response.status > 299) return HttpResponse{.status = t.response.status};
    if (!t.started && t.content_length && *t.content_length != 0) t.response.total = t.content_length;
    // The move is spelled out because a member of a local is not moved from implicitly.
    return std::move(t.response);
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view reason_phrase(long status) {
    switch (status) {
        case 100:
            return "Continue";
        case 101:
            return "Switching Protocols";
        case 102:
            return "Processing";
        case 103:
            return "Early Hints";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 203:
            return "Non Authoritative Information";
        case 204:
            return "No Content";
        case 205:
            return "Reset Content";
        case 206:
            return "Partial Content";
        case 207:
            return "Multi-Status";
        case 208:
            return "Already Reported";
        case 226:
            return "IM Used";
        case 300:
            return "Multiple Choices";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 305:
            return "Use Proxy";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 402:
            return "Payment Required";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 406:
            return "Not Acceptable";
        case 407:
            return "Proxy Authentication Required";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "Length Required";
        case 412:
            return "Precondition Failed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 416:
            return "Range Not Satisfiable";
        case 417:
            return "Expectation Failed";
        case 418:
            return "I'm a teapot";
        case 421:
            return "Misdirected Request";
        case 422:
            return "Unprocessable Entity";
        case 423:
            return "Locked";
        case 424:
            return "Failed Dependency";
        case 426:
            return "Upgrade Required";
        case 428:
            return "Precondition Required";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 451:
            return "Unavailable For Legal Reasons";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        case 505:
            return "HTTP Version Not Supported";
        case 506:
            return "Variant Also Negotiates";
        case 507:
            return "Insufficient Storage";
        case 508:
            return "Loop Detected";
        case 510:
            return "Not Extended";
        case 511:
            return "Network Authentication Required";
        // Also covers 0, the status an HttpResponse starts with.
        default:
            return "<unknown status code>";
    }
}

}  // namespace corvane::updater
