/*
 * Performs one blocking https GET through WinHTTP and hands the answer to a BodySink, and
 * separately reads the scheme out of a URL. A download opens a session, a connection and a request
 * in that order, each held by an Internet object, so every return path closes them in reverse.
 * Failed WinHTTP calls become client errors. Once the status is known, the sink decides whether to
 * go on and what the caller gets, unless a read fails.
 */
#include <fmt/format.h>

#include "platform/windows/win.hpp"
#include "src/updater/http_body.hpp"
#include "src/updater/http_client.hpp"
// winhttp.h needs windows.h before it.
#include <winhttp.h>

namespace corvane::updater {
namespace {

namespace win = platform::win;

// Owns one WinHTTP handle and closes it once. Moving leaves null in the source, whose destructor
// then does nothing, and declaring the move constructor rules out copies that would close the
// handle twice.
class Internet {
  public:
    explicit Internet(HINTERNET handle = nullptr) : handle_(handle) {}
    Internet(Internet&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ~Internet() {
        if (handle_) ::WinHttpCloseHandle(handle_);
    }
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    HINTERNET handle_;
};

// The default code is evaluated at the point of the call, so this must directly follow the WinHTTP
// call that failed, before anything else can change the thread's last error.
std::unexpected<HttpError> client_error(std::string_view url, DWORD code = ::GetLastError()) {
    // WinHTTP's own codes have their texts in its module, not the system's.
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                              FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          ::GetModuleHandleW(L"winhttp.dll"), code, 0,
                                          reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // FormatMessageW allocates the buffer itself and returns its length in characters. Zero means
    // neither the module nor the system has a text for the code, so error_text supplies one.
    std::string text = length ? win::narrow({buffer, length}) : win::error_text(code);
    if (buffer) ::LocalFree(buffer);
    // System messages usually end in a line break, which would split the error text built below.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return std::unexpected(
        HttpError{HttpError::Kind::client, fmt::format("error sending request for url ({}): {}", url, text)});
}

// Gives nullopt when the header is absent, as with a chunked answer, or when its text does not fit
// the buffer.
std::optional<std::uint64_t> content_length_of(HINTERNET request) {
    wchar_t value[64];
    DWORD size = sizeof(value);
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, value,
                               &size, WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    // WinHTTP counts size in bytes, without the terminator: "1048576" comes back as 14 bytes,
    // hence 7 characters.
    return parse_content_length(win::narrow({value, size / sizeof(wchar_t)}));
}

}  // namespace

std::expected<HttpResponse, HttpError> http_get(std::string_view url, std::string_view accept,
                                                const TransportSettings& transport, std::uint64_t max_body,
                                                const ChunkCallback& on_chunk, PackageBuffer* into) {
    const std::wstring address = win::widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    // A length of -1 with a null pointer makes WinHttpCrackUrl point into address instead of
    // copying. The address must therefore outlive parts, and the pieces are not null-terminated,
    // which is why they are copied by length below.
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(address.c_str(), 0, 0, &parts)) return client_error(url);
    // Plain http would let anyone on the path swap the manifest or the package.
    if (parts.nScheme != INTERNET_SCHEME_HTTPS)
        return std::unexpected(HttpError{HttpError::Kind::client,
                                         fmt::format("error sending request for url ({}): not https", url)});
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    // The query is split off as extra info and has to be joined on again: "/a?b=1" arrives as "/a"
    // and "?b=1".
    const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    Internet session(::WinHttpOpen(win::widen(kUserAgent).c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return client_error(url);
    // A stalled server must not hold an install open forever: the connect limit, and a read that
    // gets nothing for the low-speed time ends the transfer.
    const int connect_ms = static_cast<int>(transport.connect_timeout.count() * 1000);
    // The limits go in as resolve, connect, send and receive, in milliseconds, so a count of 30
    // becomes 30000. WinHTTP takes 0 as no limit.
    const int stall_ms = static_cast<int>(transport.low_speed_time.count() * 1000);
    ::WinHttpSetTimeouts(session.get(), connect_ms, connect_ms, stall_ms, stall_ms);
    // Redirects stay on https; WinHTTP checks every server's certificate against the system's store.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    ::WinHttpSetOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
    // Options set on the session pass to handles opened from it later, so both are set before the
    // connection and the request exist.
    DWORD redirects = 10;
    ::WinHttpSetOption(session.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                       sizeof(redirects));

    // This only records host and port; traffic starts with WinHttpSendRequest.
    Internet connection(::WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) return client_error(url);
    // WINHTTP_FLAG_SECURE is what turns on TLS; the port alone does not.
    Internet request(::WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                          WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!request) return client_error(url);
    const std::wstring accept_header = L"Accept: " + win::widen(accept);
    if (!::WinHttpSendRequest(request.get(), accept_header.c_str(), static_cast<DWORD>(accept_header.size()),
                              WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !::WinHttpReceiveResponse(request.get(), nullptr))
        return client_error(url);

    // With the number flag WinHTTP writes a DWORD rather than text, so size must be that of
    // status.
    DWORD status = 0, size = sizeof(status);
    if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return client_error(url);
    BodySink sink(max_body, on_chunk, into);
    // The sink sees the status and the announced length before any body byte, and false ends the
    // transfer with the outcome it holds.
    if (!sink.start(static_cast<long>(status), content_length_of(request.get()))) return sink.result(url);

    std::string buffer(100 * 1024, '\0');
    for (;;) {
        DWORD got = 0;
        // A read that fails midway makes the whole call an error, even if the sink has already
        // taken earlier chunks.
        if (!::WinHttpReadData(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got))
            return client_error(url);
        // A successful read of zero bytes is how WinHTTP marks the end of the body.
        if (got == 0) break;
        // Only the first got bytes belong to this read; what follows them is left from earlier
        // ones.
        if (!sink.take({buffer.data(), got})) return sink.result(url);
    }
    return sink.result(url);
}

// WinHttpCrackUrl knows only http and https, so a URL with another scheme comes back as an error,
// not as that scheme's name.
std::expected<std::string, std::string> url_scheme(const std::string& url) {
    const std::wstring address = win::widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(address.c_str(), 0, 0, &parts)) return std::unexpected(win::last_error_text());
    return win::narrow({parts.lpszScheme, parts.dwSchemeLength});
}

}  // namespace corvane::updater
