#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pemo::net
{
struct Request
{
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // sent only when method is exactly "POST"
};

struct Response
{
    bool succeeded = false; // a complete response was received and parsed, whatever its status
    int status = 0;
    std::string body;       // de-chunked
    std::string error;      // the reason when succeeded is false, meant for the user
};

struct TlsConfig
{
    std::string caBundlePath;          // empty: the system's trusted root certificates
    bool verifyPeer = true;            // false only for tests against a throw-away server
    int connectTimeoutSeconds = 15;    // resolution and connecting, over all addresses
    int timeoutSeconds = 30;           // handshake, request and response, from the handshake on
    std::function<bool()> isCancelled; // may be empty
};

// One HTTP/1.1 exchange over TLS on the calling thread: a fresh connection, one request that
// asks the server to close, the whole response read into memory (at most 8 MiB). Every URL runs
// over TLS, whatever its scheme; nothing is followed, retried or reused. Never throws for
// network, TLS or protocol failures: they come back in Response::error.
Response request (const Request& request, const TlsConfig& config);

Response makeErrorResponse (std::string error);
} // namespace pemo::net
