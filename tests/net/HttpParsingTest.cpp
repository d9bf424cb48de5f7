/*
 * Checks the text side of the HTTP client without opening a socket: splitting URLs, parsing whole
 * raw responses, decoding chunked bodies and comparing or trimming header text. Most tests run a
 * table of rows through one function and name the failing row with SCOPED_TRACE. The rows also fix
 * where the parsers are lenient, as with a missing last chunk, and where they must refuse, as with
 * sizes that would wrap.
 */
#include "HttpResponse.h"
#include "Url.h"

#include <gtest/gtest.h>

namespace pemo::net
{
namespace
{
// The expected port is text because parseUrl keeps it as written: "0443" stays "0443".
struct UrlCase
{
    const char* url;
    const char* scheme;
    const char* host;
    const char* port;
    const char* path;
};

// Without a port in the URL, only the lower-case scheme "http" gives 80. "HTTP", "https" and a
// missing scheme all give 443. A missing path becomes "/", while a query and a fragment stay part
// of the path.
TEST (ParseUrl, SplitsSchemeHostPortAndPath)
{
    // Parsing succeeds even for an empty text or an empty host, and user information stays in the
    // host. Whoever uses the result has to refuse an empty host itself.
    const UrlCase cases[] = {
        { "https://example.test/api/versions/a/1", "https", "example.test", "443", "/api/versions/a/1" },
        { "https://example.test:8443/x?q=1#f", "https", "example.test", "8443", "/x?q=1#f" },
        { "http://example.test", "http", "example.test", "80", "/" },
        { "HTTP://example.test", "HTTP", "example.test", "443", "/" },
        { "example.test/path", "", "example.test", "443", "/path" },
        { "https://example.test:65535", "https", "example.test", "65535", "/" },
        { "https://example.test:1/", "https", "example.test", "1", "/" },
        { "https://example.test:0443/", "https", "example.test", "0443", "/" },
        { "https:///path", "https", "", "443", "/path" },
        { "https://user@example.test/", "https", "user@example.test", "443", "/" },
        { "ab", "", "ab", "443", "/" },
        { "", "", "", "443", "/" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        const auto parsed = parseUrl (c.url);
        // This has to be an ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE (parsed.has_value());
        EXPECT_EQ (parsed->scheme, c.scheme);
        EXPECT_EQ (parsed->host, c.host);
        EXPECT_EQ (parsed->port, c.port);
        EXPECT_EQ (parsed->path, c.path);
    }
}

// 65536 is 0 in 16 bits, and 18446744073709551617 is 2^64 + 1, which would wrap to the valid port
// 1 in a 64-bit counter. The bracketed IPv6 address is refused as well, even though its port is
// 443.
TEST (ParseUrl, RefusesPortsThatAreNotOneTo65535)
{
    // A port the resolver would read modulo 65536, as 0, or as a service name.
    for (const char* url : { "https://example.test:99999/", "https://example.test:65536", "https://example.test:0/",
                             "https://example.test:/", "https://example.test:", "https://example.test:+443/",
                             "https://example.test: 443/", "https://example.test:443x/", "https://example.test:https/",
                             "https://example.test:-1/", "https://example.test:18446744073709551617/", "https://[::1]:443/" })
        EXPECT_FALSE (parseUrl (url).has_value()) << url;
}

// status and body are compared only where ok is true; rows that must fail fill them with
// placeholders.
struct ResponseCase
{
    const char* name;
    std::string raw;
    bool ok;
    int status;
    std::string body;
};

// A body runs to the end of the text unless Transfer-Encoding names chunked, in any case and
// anywhere in its list. Responses with a three-digit 1xx status are skipped together with their
// headers, except 101, which counts as final.
TEST (ParseHttpResponse, StatusAndBody)
{
    // Twenty hex digits are 80 bits, more than a 64-bit size_t holds, so adding them up unchecked
    // would wrap to a wrong size.
    const std::string hugeChunk = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\nx\r\n";
    // Some rows traced: "2000000000000" gives 2000, as only four characters are read, and "OK" in
    // place of a number gives 0 without failing. In the gzip and CHUNKED row the size line
    // "5;ext=1" loses its extension and leaves 5, so "hello" is the body. After the 199 response
    // its chunked header is forgotten, so "5\r\nhello" is returned undecoded.
    const ResponseCase cases[] = {
        { "plain body", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nhello", true, 200, "hello" },
        { "not modified, nothing after the headers", "HTTP/1.1 304 Not Modified\r\n\r\n", true, 304, "" },
        { "status line only", "HTTP/1.1 404\r\n\r\n", true, 404, "" },
        { "Content-Length is not consulted", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", true, 200, "hello" },
        { "missing status number", "HTTP/1.1 OK\r\n\r\nx", true, 0, "x" },
        { "only four status characters are read", "HTTP/1.1 2000000000000\r\n\r\n", true, 2000, "" },
        { "status line without a space", "HTTP/1.1\r\n\r\nx", false, 0, "" },
        { "headers never end", "HTTP/1.1 200 OK\r\nA: b\r\n", false, 0, "" },
        { "three bytes", "\r\n\r", false, 0, "" },
        { "empty status line", "\r\n\r\nbody", false, 0, "" },
        { "chunked, lower-case header, listed after gzip",
          "HTTP/1.1 200 OK\r\ntransfer-encoding:  gzip, CHUNKED \r\n\r\n5;ext=1\r\nhello\r\n0\r\n\r\n", true, 200, "hello" },
        { "other transfer coding leaves the body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n5\r\nhello", true, 200, "5\r\nhello" },
        { "a later header does not clear chunked",
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n\r\n2\r\nhi\r\n", true, 200, "hi" },
        { "bad chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, 0, "" },
        { "chunk size that would wrap", hugeChunk, false, 0, "" },
        { "interim responses before the final one are skipped",
          "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n"
          "HTTP/1.1 200 OK\r\n\r\nhello", true, 200, "hello" },
        { "an interim response's headers do not apply to the final one",
          "HTTP/1.1 199 Misc\r\nTransfer-Encoding: chunked\r\n\r\nHTTP/1.1 200 OK\r\n\r\n5\r\nhello", true, 200, "5\r\nhello" },
        { "interim responses and no final one", "HTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n", false, 0, "" },
        { "interim response, then a final one cut short", "HTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.1 200 OK\r\n", false, 0, "" },
        // After a 101 the connection speaks another protocol: nothing that follows is HTTP.
        { "101 is a final response", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nHTTP/1.1 200 OK\r\n\r\nx",
          true, 101, "HTTP/1.1 200 OK\r\n\r\nx" },
        { "four status digits are no interim status", "HTTP/1.1 1030\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", true, 1030, "HTTP/1.1 200 OK\r\n\r\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Neither start value is expected by a row, so an output the parser forgot to set shows
        // up, including a body that should have been emptied.
        int status = -1;
        std::string body = "stale";
        // A wrong verdict ends the whole test, because comparing the outputs after it would mean
        // nothing.
        ASSERT_EQ (parseHttpResponse (c.raw, status, body), c.ok);
        if (c.ok)
        {
            EXPECT_EQ (status, c.status);
            EXPECT_EQ (body, c.body);
        }
    }
}

// body is compared only where ok is true, so nothing is fixed about what a failed decode leaves in
// the output.
struct ChunkedCase
{
    const char* name;
    std::string raw;
    bool ok;
    std::string body;
};

// Input may end after any complete chunk, even without the final chunk of size 0, and trailers
// after that one are ignored. A chunk that has begun must be complete: size line, data and the
// CRLF behind it.
TEST (DecodeChunked, Table)
{
    const std::string limit = "800000"; // 8 MiB in hex
    // Sizes are hexadecimal: "A" takes ten bytes and "B" eleven. "800001" is one byte over the
    // limit, while "800000" passes it and fails only because the data is missing. 7fffffffffffffff
    // is the largest signed 64-bit number, so adding a position to it in signed arithmetic would
    // overflow.
    const ChunkedCase cases[] = {
        { "empty", "", true, "" },
        { "one byte", "5", false, "" },
        { "extension and last chunk", "5;name=value\r\nhello\r\n0\r\n\r\n", true, "hello" },
        { "two chunks and a trailer", "3\r\nabc\r\nA\r\n0123456789\r\n0\r\nX-Trailer: 1\r\n\r\n", true, "abc0123456789" },
        { "no last chunk", "5\r\nhello\r\n", true, "hello" },
        { "upper and lower hex", "a\r\n0123456789\r\nB\r\n0123456789a\r\n", true, "01234567890123456789a" },
        { "data cut short", "5\r\nhel", false, "" },
        { "data not followed by CRLF", "5\r\nhelloXY0\r\n\r\n", false, "" },
        { "size line starts with a space", " 5\r\nhello\r\n", false, "" },
        { "empty size line", "\r\nhello\r\n", false, "" },
        { "size line never ends", "5hello", false, "" },
        { "leftover single byte", "5\r\nhello\r\nx", false, "" },
        { "size with many digits would wrap size_t", std::string (40, 'f') + "\r\nx\r\n", false, "" },
        { "size just over the response limit", "800001\r\nx\r\n", false, "" },
        { "size at the limit, data missing", limit + "\r\nx\r\n", false, "" },
        { "size far beyond the data", "7fffffffffffffff\r\nabc\r\n", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::string body;
        // An EXPECT, so one bad row does not hide the results of the rows after it.
        EXPECT_EQ (decodeChunked (c.raw, body), c.ok);
        if (c.ok)
        {
            EXPECT_EQ (body, c.body);
        }
    }
}

// The accepted side of the boundary. The size line is written out while the data follows
// maxResponseBytes, so changing the constant alone makes this test fail.
TEST (DecodeChunked, ChunkOfExactlyTheLimit)
{
    // The parentheses matter: braces would choose the constructor that takes a list of characters.
    const std::string data (maxResponseBytes, 'x');
    const std::string raw = "800000\r\n" + data + "\r\n0\r\n\r\n";
    std::string body;
    ASSERT_TRUE (decodeChunked (raw, body));
    EXPECT_EQ (body.size(), maxResponseBytes);
}

TEST (HeaderText, EqualsIgnoreCaseAndTrim)
{
    EXPECT_TRUE (equalsIgnoreCase ("Content-Length", "content-LENGTH"));
    EXPECT_FALSE (equalsIgnoreCase ("Content-Length", "Content-Length "));
    // The two bytes differ by 0x20, just as ASCII upper and lower case do, so folding by that bit
    // alone would wrongly match them.
    EXPECT_FALSE (equalsIgnoreCase ("\xc4", "\xe4")); // only ASCII letters fold
    // A carriage return is removed at the end, where a split header line leaves one, but not at
    // the start, as the next check shows.
    EXPECT_EQ (trimHeaderText (" \t value \t\r"), "value");
    EXPECT_EQ (trimHeaderText ("\r value"), "\r value");
    EXPECT_EQ (trimHeaderText (" \t "), "");
}
} // namespace
} // namespace pemo::net
