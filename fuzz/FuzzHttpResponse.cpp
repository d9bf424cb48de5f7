// A whole response as a hostile server could send it, and the same bytes as a chunked body.
#include "HttpResponse.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string_view raw (reinterpret_cast<const char*> (data), size);

    int status = 0;
    std::string body;
    if (pemo::net::parseHttpResponse (raw, status, body) && body.size() > raw.size())
        __builtin_trap(); // de-chunking never grows the body

    std::string chunks;
    if (pemo::net::decodeChunked (raw, chunks) && chunks.size() > raw.size())
        __builtin_trap();

    return 0;
}
