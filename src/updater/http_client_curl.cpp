/*
 * Fetches one https URL with libcurl and leaves the decisions on status, size limit and storage to
 * a BodySink. The callbacks share a Transfer: on_header notes the length given by the latest
 * response, on_body starts the sink at the first piece and then feeds it. Afterwards http_get asks
 * the sink whether it ended the transfer, and only if not consults curl's result code. url_scheme
 * stands apart: it uses curl's URL parser and sends nothing.
 */
#include <curl/curl.h>
#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>

#include "src/updater/http_body.hpp"
#include "src/updater/http_client.hpp"

namespace corvane::updater {
namespace {

// call_once makes threads that arrive together share one initialisation.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Compares without regard to case only if name is already lower case: "Content-Length: 7" matches
// "content-length:".
bool iequals_prefix(std::string_view line, std::string_view name) {
    if (line.size() < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    return true;
}

// Removes the CR and LF that curl leaves on a header line, since parse_content_length refuses
// control characters.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Lives on http_get's stack and reaches the callbacks through curl's user pointers.
struct Transfer {
    CURL* curl = nullptr;
    BodySink sink;
    std::optional<std::uint64_t> content_length;
};

// Must return the full size, or curl aborts. An unreadable length counts as none.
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

// The sink has to be started before it can take bytes. By the first piece the headers are
// complete, so the status and length passed to it are those of the answer being read.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (!t.sink.started()) {
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        if (!t.sink.start(status, t.content_length)) return CURL_WRITEFUNC_ERROR;
    }
    // Any number other than n makes curl give up; the sink remembers why.
    return t.sink.take({data, n}) ? n : CURL_WRITEFUNC_ERROR;
}

}  // namespace

std::expected<HttpResponse, HttpError> http_get(std::string_view url, std::string_view accept,
                                                const TransportSettings& transport, std::uint64_t max_body,
                                                const ChunkCallback& on_chunk, PackageBuffer* into) {
    init_curl_once();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return std::unexpected(HttpError{HttpError::Kind::client, "failed to create an HTTP client"});
    std::string url_text(url);
    std::string accept_header = fmt::format("Accept: {}", accept);
    // The list is not copied by curl and has to outlast the transfer.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, accept_header.c_str()), &curl_slist_free_all);
    char errbuf[CURL_ERROR_SIZE] = {};
    Transfer t{.curl = curl.get(), .sink = BodySink(max_body, on_chunk, into)};

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url_text.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent.data());  // a literal, so NUL-terminated
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Plain http would let anyone on the path swap the manifest or the package, also through a redirect.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!transport.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, transport.ca_file.c_str());
    // A stalled server must not hold an install open forever.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(transport.connect_timeout.count() * 1000));
    // Only stalling ends a transfer, not its total duration, so a slow download may go on while
    // bytes arrive.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, transport.low_speed_limit);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(transport.low_speed_time.count()));
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 100L * 1024);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);

    // Blocks until the transfer ends, with the callbacks run on this thread.
    CURLcode rc = curl_easy_perform(h);
    // Asked before rc, which would report the sink's refusal as a mere write error.
    if (t.sink.ended_early()) return t.sink.result(url);
    if (rc != CURLE_OK) {
        // The buffer's text is more specific than the general one for the code, but curl does not
        // fill it for every failure.
        std::string detail = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        return std::unexpected(HttpError{HttpError::Kind::client,
                                         fmt::format("error sending request for url ({}): {}", url, detail)});
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Without a body on_body never ran, as for a 204, so the sink learns the status here. Its
    // return value is not needed, as no reading follows and result is called either way.
    if (!t.sink.started()) t.sink.start(status, t.content_length);
    return t.sink.result(url);
}

// With flags of 0 the parser neither guesses a missing scheme nor accepts one that curl does not
// support, so "host/path" yields an error.
std::expected<std::string, std::string> url_scheme(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle) return std::unexpected(std::string("out of memory"));
    if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
        return std::unexpected(std::string(curl_url_strerror(rc)));
    char* scheme = nullptr;
    if (CURLUcode rc = curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0); rc != CURLUE_OK)
        return std::unexpected(std::string(curl_url_strerror(rc)));
    // The string was allocated by curl, so it is copied and then released with curl_free.
    std::string out(scheme);
    curl_free(scheme);
    return out;
}

}  // namespace corvane::updater
