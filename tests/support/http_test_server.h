#pragma once
// An HTTP/1.1 server on 127.0.0.1 for tests, plain or over TLS: answers by path, keeps connections
// alive (so a client's reuse of them can be counted), one thread per connection. The TLS identity is
// a certificate authority and a server certificate for 127.0.0.1 made in the test.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korval::test {

struct HttpTestRequest {
    std::string method;
    std::string target;
    // The target before "?", and the query string after it.
    std::string path;
    std::string query;
    // Header names in lower case.
    std::multimap<std::string, std::string> headers;
    std::string body;

    std::string header(const std::string& lower_name) const;
    // The query string's parameters, percent-decoded, in order.
    std::vector<std::pair<std::string, std::string>> query_params() const;
};

struct HttpTestResponse {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::chrono::milliseconds delay{0};
};

// A certificate authority and a server certificate signed by it, for the names 127.0.0.1 and
// localhost, written as PEM files into `folder`.
struct TestCertificates {
    std::string ca_file;
    std::string certificate_file;
    std::string key_file;

    static TestCertificates make(const std::string& folder);
};

class HttpTestServer {
public:
    using Handler = std::function<HttpTestResponse(const HttpTestRequest&)>;

    // Plain HTTP, or HTTPS with the given certificate and key.
    explicit HttpTestServer(const TestCertificates* tls = nullptr);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Paths without a route answer 404.
    void route(const std::string& path, Handler handler);

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" (or https), no trailing "/".
    std::string base_url() const;
    std::size_t accepted_connections() const { return m_accepted; }
    std::vector<HttpTestRequest> requests() const;

private:
    void accept_loop();
    void serve(int client);

    bool m_tls = false;
    void* m_context = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_accepted{0};
    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_routes;
    std::vector<HttpTestRequest> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_thread;
};

}  // namespace korval::test
