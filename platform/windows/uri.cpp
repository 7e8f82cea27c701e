/*
 * Splits an address into scheme, host and query with the system's URI parser, giving nothing when
 * the parser rejects it.
 */
#include "platform/uri.hpp"

#include <urlmon.h>

#include "platform/windows/win.hpp"

namespace corvane::platform {
namespace {

// Takes over the string and frees it; null gives an empty value.
std::string take(BSTR text) {
    std::string value = text ? win::narrow(std::wstring_view(text, ::SysStringLen(text))) : "";
    ::SysFreeString(text);
    return value;
}

}  // namespace

std::optional<UriParts> parse_uri(std::string_view text) {
    // c_str() would end the address at an embedded zero, so only its front part would be parsed.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    IUri* uri = nullptr;
    if (FAILED(::CreateUri(win::widen(text).c_str(),
                           Uri_CREATE_NO_CANONICALIZE | Uri_CREATE_NO_DECODE_EXTRA_INFO, 0, &uri)) ||
        !uri)
        return std::nullopt;
    BSTR scheme = nullptr, host = nullptr, query = nullptr;
    uri->GetSchemeName(&scheme);
    uri->GetHost(&host);
    uri->GetQuery(&query);
    uri->Release();
    UriParts parts{take(scheme), take(host), take(query)};
    // The parser's query includes its question mark: "?a=1" becomes "a=1".
    if (parts.query.starts_with('?')) parts.query.erase(0, 1);
    return parts;
}

}  // namespace corvane::platform
