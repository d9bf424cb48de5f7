#include "HttpResponse.h"

#include <cstdlib>

namespace pemo::net
{
namespace
{
char toLowerAscii (char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
}

int hexDigitValue (char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// atoi over at most four characters: a status is at most three digits, and the window keeps
// a hostile status line from overflowing the number.
int readStatusCode (std::string_view text)
{
    char digits[5] = {};
    text.copy (digits, 4);
    return std::atoi (digits);
}

// A 1xx response before the final one ends with its header block and carries no body; HTTP/1.1
// clients skip those they do not expect. 101 is no such response: after it the connection
// speaks another protocol (one we never ask for), so it is the last HTTP there is.
bool isInterimStatus (int status)
{
    return status >= 100 && status <= 199 && status != 101;
}

// Reads the status line and header block at the start of response, and moves response on to
// what follows them. headerLines are the lines after the status line.
bool readHead (std::string_view& response, int& status, std::string_view& headerLines)
{
    const auto headerEnd = response.find ("\r\n\r\n");
    if (headerEnd == std::string_view::npos)
        return false;

    const auto headerBlock = response.substr (0, headerEnd);
    response = response.substr (headerEnd + 4);

    const auto statusLineEnd = headerBlock.find ("\r\n");
    const auto statusLine = headerBlock.substr (0, statusLineEnd);
    if (statusLine.empty())
        return false;

    const auto space = statusLine.find (' ');
    if (space == std::string_view::npos)
        return false;

    status = readStatusCode (statusLine.substr (space + 1));
    headerLines = statusLineEnd == std::string_view::npos ? std::string_view() : headerBlock.substr (statusLineEnd + 2);
    return true;
}

bool isChunkedTransferEncoding (std::string_view name, std::string_view value)
{
    if (! equalsIgnoreCase (name, "Transfer-Encoding"))
        return false;

    std::string lowered (value);
    for (auto& c : lowered)
        c = toLowerAscii (c);
    return lowered.find ("chunked") != std::string::npos;
}
} // namespace

bool equalsIgnoreCase (std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;

    for (std::size_t i = 0; i < a.size(); ++i)
        if (toLowerAscii (a[i]) != toLowerAscii (b[i]))
            return false;

    return true;
}

std::string_view trimHeaderText (std::string_view text)
{
    const auto start = text.find_first_not_of (" \t");
    if (start == std::string_view::npos)
        return {};

    const auto end = text.find_last_not_of (" \t\r");
    return text.substr (start, end - start + 1);
}

bool parseHttpResponse (std::string_view raw, int& status, std::string& body)
{
    if (raw.size() <= 3)
        return false;

    std::string_view headerLines;
    do
    {
        if (! readHead (raw, status, headerLines))
            return false;
    }
    while (isInterimStatus (status));

    bool chunked = false;
    for (auto rest = headerLines; ! rest.empty();)
    {
        const auto lineEnd = rest.find ("\r\n");
        const auto line = rest.substr (0, lineEnd);

        if (const auto colon = line.find (':'); colon != std::string_view::npos)
            chunked = chunked || isChunkedTransferEncoding (trimHeaderText (line.substr (0, colon)),
                                                           trimHeaderText (line.substr (colon + 1)));

        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr (lineEnd + 2);
    }

    body.clear();
    if (! chunked)
    {
        body.assign (raw);
        return true;
    }

    return decodeChunked (raw, body);
}

bool decodeChunked (std::string_view raw, std::string& body)
{
    if (raw.empty())
        return true;
    if (raw.size() == 1)
        return false;

    std::size_t pos = 0;
    while (pos <= raw.size() - 2)
    {
        const auto lineEnd = raw.find ("\r\n", pos);
        if (lineEnd == std::string_view::npos || lineEnd == pos)
            return false;

        // Digits stop the number at the first non-digit (a chunk extension follows). The size
        // is bounded as it is read, so no digit string can wrap it.
        std::size_t size = 0;
        std::size_t digits = 0;
        for (auto i = pos; i < lineEnd; ++i, ++digits)
        {
            const int value = hexDigitValue (raw[i]);
            if (value < 0)
                break;
            size = size * 16 + static_cast<std::size_t> (value);
            if (size > maxResponseBytes)
                return false;
        }
        if (digits == 0)
            return false;

        if (size == 0)
            return true;

        const auto dataStart = lineEnd + 2;
        if (size > raw.size() - dataStart)
            return false;
        body.append (raw.substr (dataStart, size));

        const auto dataEnd = dataStart + size;
        if (raw.substr (dataEnd, 2) != "\r\n")
            return false;

        pos = dataEnd + 2;
        if (pos == raw.size())
            return true;
    }

    return false;
}
} // namespace pemo::net
