#pragma once
// One HTTP client (one libcurl handle) for the life of an executor, so that a run over many nodes
// reuses its connections. Certificates are always verified: against the system's roots, plus a PEM
// file of private authorities when one is given. Redirects are followed over HTTP and HTTPS only.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace korval {

enum class HttpAuthKind { None, Basic, Negotiate };

struct HttpAuth {
    HttpAuthKind kind = HttpAuthKind::None;
    // Basic only.
    std::string username;
    std::string password;
};

// What the handle was last given, as it was given (for checks without a Kerberos realm).
struct HttpHandleOptions {
    HttpAuthKind auth = HttpAuthKind::None;
    // Negotiate: the server may act on the user's behalf (credential delegation).
    bool delegation = false;
    bool verify_peer = false;
    bool verify_host = false;
    std::string ca_file;
    long timeout_ms = 0;
};

struct HttpResponse {
    long status = 0;
    std::string body;
    // The answer's Content-Type, "" when it had none.
    std::string content_type;
};

// A request that could not be made or answered: connection refused, certificate refused, time-out.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
public:
    HttpClient(std::string ca_file, double timeout_seconds);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void set_auth(const HttpAuth& auth);

    HttpResponse get(const std::string& url, const HttpHeaders& headers = {});
    HttpResponse post(const std::string& url, const HttpHeaders& headers, const std::string& body);

    const HttpHandleOptions& options() const { return m_options; }
    // Connections opened so far (a reused connection counts once).
    std::size_t connections_opened() const { return m_connections; }

private:
    HttpResponse perform(const std::string& url, const HttpHeaders& headers, const std::string* body);

    void* m_handle = nullptr;
    HttpHandleOptions m_options;
    std::size_t m_connections = 0;
};

// "url" with "?" (or "&" when it has a query already) and each key and value percent-encoded.
std::string url_with_query(const std::string& url, const std::vector<std::pair<std::string, std::string>>& params);

}  // namespace korval
