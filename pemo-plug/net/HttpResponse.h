#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pemo::net
{
// The most a response (status line, headers and body as received) may hold.
inline constexpr std::size_t maxResponseBytes = 8 * 1024 * 1024;

// Splits a complete HTTP/1.1 response, read until the server closed the stream, into its
// status code and its body, de-chunking a chunked body. Interim responses (1xx other than 101)
// before the final one are skipped. Content-Length is not consulted: the body is everything
// after the final header block. Returns false when the response is malformed or never reaches
// a final one.
bool parseHttpResponse (std::string_view raw, int& status, std::string& body);

// Appends the decoded chunks of a chunked body to body. A body that ends after a complete
// chunk without the last (size 0) chunk is accepted. No chunk may exceed maxResponseBytes.
bool decodeChunked (std::string_view raw, std::string& body);

// Same length and the same bytes after ASCII lower-casing.
bool equalsIgnoreCase (std::string_view a, std::string_view b);

// Without leading spaces and tabs, and without trailing spaces, tabs and carriage returns.
std::string_view trimHeaderText (std::string_view text);
} // namespace pemo::net
