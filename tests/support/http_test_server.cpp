#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace korval::test {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Turns %XX into the byte with that hex value and + into a space, so "a%20b+c" gives "a b c". A %
// without two following characters is kept as is, and if the character after % is not hex, stoi
// throws.
std::string percent_decode(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (text[i] == '+') {
            decoded += ' ';
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Other codes get the generic "Status" reason phrase.
const char* status_text(int status) {
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

EVP_PKEY* new_key() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) throw std::runtime_error("cannot make a key");
    return key;
}

// Passing both issuer and certificate in the context lets values such as "hash" for the key
// identifier be computed from the keys.
void add_extension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) throw std::runtime_error("cannot make a certificate extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

X509* new_certificate(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, long serial) {
    X509* certificate = X509_new();
    // A version field of 2 marks an X.509 v3 certificate, which the extensions below require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // The certificate is valid from an hour ago to thirty days ahead, so small clock differences
    // do not make it invalid.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24 * 30);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : certificate;
    if (issuer) {
        add_extension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(certificate, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        add_extension(certificate, signer, NID_ext_key_usage, "serverAuth");
        add_extension(certificate, signer, NID_key_usage, "critical,digitalSignature");
    } else {
        add_extension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        add_extension(certificate, signer, NID_subject_key_identifier, "hash");
    }
    if (!X509_sign(certificate, issuer_key ? issuer_key : key, EVP_sha256()))
        throw std::runtime_error("cannot sign a certificate");
    return certificate;
}

// write must return nonzero on success, as the PEM writers do; a failed open or a failed write
// throws.
void write_pem(const std::string& path, const std::function<int(FILE*)>& write) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || !write(file)) throw std::runtime_error("cannot write " + path);
    std::fclose(file);
}

// One connection, plain or TLS.
struct Stream {
    int fd;
    SSL* ssl = nullptr;

    // Bytes that TLS has already decrypted wait inside SSL where poll cannot see them, so those
    // are checked first. After that, the method polls in 50 ms slices so a stop is noticed, and it
    // returns false on stop or on a poll error.
    bool wait_readable(const std::atomic<bool>& stop) const {
        if (ssl && SSL_pending(ssl) > 0) return true;
        while (!stop) {
            pollfd readable{fd, POLLIN, 0};
            const int ready = ::poll(&readable, 1, 50);
            if (ready > 0) return true;
            if (ready < 0) return false;
        }
        return false;
    }
    // A result of zero or less means the peer closed the connection, an error occurred, or the
    // 5-second receive timeout set in serve expired.
    long read(char* buffer, int size) const {
        if (ssl) return SSL_read(ssl, buffer, size);
        return ::read(fd, buffer, static_cast<std::size_t>(size));
    }
    // Loops because one write may send only part of the data; returns false as soon as a write
    // sends nothing or fails.
    bool write(const std::string& data) const {
        std::size_t sent = 0;
        while (sent < data.size()) {
            const long n = ssl ? SSL_write(ssl, data.data() + sent, static_cast<int>(data.size() - sent))
                               : ::write(fd, data.data() + sent, data.size() - sent);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
};

}  // namespace

// Names are stored in lowercase, so callers must pass the lowercase name; a missing header gives
// an empty string.
std::string HttpTestRequest::header(const std::string& lower_name) const {
    const auto found = headers.find(lower_name);
    return found == headers.end() ? "" : found->second;
}

// "a=1&b&c=x%2By" gives (a, 1), (b, empty) and (c, x+y); decoding happens after splitting, so an
// encoded & or = stays inside its value.
std::vector<std::pair<std::string, std::string>> HttpTestRequest::query_params() const {
    std::vector<std::pair<std::string, std::string>> params;
    std::size_t at = 0;
    while (at < query.size()) {
        std::size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        params.emplace_back(percent_decode(pair.substr(0, equals)),
                            equals == std::string::npos ? "" : percent_decode(pair.substr(equals + 1)));
        at = end + 1;
    }
    return params;
}

// The CA gets serial 1 and the server certificate serial 2; all keys and certificates are freed
// after writing, and only the file paths are returned.
TestCertificates TestCertificates::make(const std::string& folder) {
    EVP_PKEY* ca_key = new_key();
    X509* ca = new_certificate(ca_key, "Korval Test CA", nullptr, nullptr, 1);
    EVP_PKEY* key = new_key();
    X509* certificate = new_certificate(key, "127.0.0.1", ca, ca_key, 2);
    TestCertificates made{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
    write_pem(made.ca_file, [&](FILE* file) { return PEM_write_X509(file, ca); });
    write_pem(made.certificate_file, [&](FILE* file) { return PEM_write_X509(file, certificate); });
    write_pem(made.key_file,
              [&](FILE* file) { return PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr); });
    X509_free(certificate);
    X509_free(ca);
    EVP_PKEY_free(key);
    EVP_PKEY_free(ca_key);
    return made;
}

HttpTestServer::HttpTestServer(const TestCertificates* tls) : m_tls(tls != nullptr) {
    if (tls) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (!context || SSL_CTX_use_certificate_file(context, tls->certificate_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, tls->key_file.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("cannot load the test server's certificate");
        m_context = context;
    }
    // The zeroed address leaves the port at 0, so the system picks a free port, which getsockname
    // then reads back.
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 64) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The thread starts only after m_listen and m_port are set.
    m_thread = std::thread([this] { accept_loop(); });
}

HttpTestServer::~HttpTestServer() {
    // m_stop is set first so every loop leaves its 50 ms poll. The accept thread is joined before
    // m_connections is walked, since that thread is the one that appends to it.
    m_stop = true;
    m_thread.join();
    for (std::thread& connection : m_connections) connection.join();
    ::close(m_listen);
    if (m_context) SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
}

// Replaces any earlier handler for the same path; the lock allows calls while connections are
// being served.
void HttpTestServer::route(const std::string& path, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(handler);
}

std::string HttpTestServer::base_url() const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

// Returns a copy, so the caller can read it while connection threads keep recording.
std::vector<HttpTestRequest> HttpTestServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Polls in 50 ms slices so a stop is seen even when no connection arrives; each connection thread
// is kept so the destructor can join it.
void HttpTestServer::accept_loop() {
    while (!m_stop) {
        pollfd waiting{m_listen, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0) continue;
        ++m_accepted;
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, client] { serve(client); });
    }
}

void HttpTestServer::serve(int client) {
    // The receive timeout keeps a silent client from blocking a read forever.
    timeval limit{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    Stream stream{client};
    if (m_tls) {
        stream.ssl = SSL_new(static_cast<SSL_CTX*>(m_context));
        SSL_set_fd(stream.ssl, client);
        // A failed handshake closes the connection before any request is recorded.
        if (SSL_accept(stream.ssl) != 1) {
            ERR_clear_error();
            SSL_free(stream.ssl);
            ::close(client);
            return;
        }
    }
    std::string data;
    char buffer[16384];
    bool open = true;
    while (open && !m_stop) {
        // One request: the head, then Content-Length bytes of body.
        std::size_t head_end;
        // data may already hold the start of the next request from an earlier read, so it is
        // searched before anything more is read.
        while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
            if (!stream.wait_readable(m_stop)) { open = false; break; }
            const long n = stream.read(buffer, sizeof buffer);
            if (n <= 0) { open = false; break; }
            data.append(buffer, static_cast<std::size_t>(n));
        }
        if (!open) break;
        HttpTestRequest request;
        const std::string head = data.substr(0, head_end);
        std::size_t line_end = head.find("\r\n");
        const std::string line = head.substr(0, line_end);
        // "GET /a?b=1 HTTP/1.1" gives method GET, target /a?b=1, path /a and query b=1.
        request.method = line.substr(0, line.find(' '));
        request.target = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
        const std::size_t question = request.target.find('?');
        request.path = request.target.substr(0, question);
        if (question != std::string::npos) request.query = request.target.substr(question + 1);
        // Walks the lines after the request line: each is split at its first colon, leading spaces
        // are trimmed from the value, and the name is lowercased; lines without a colon are
        // skipped.
        while (line_end != std::string::npos && line_end < head.size()) {
            const std::size_t next = head.find("\r\n", line_end + 2);
            const std::string header = head.substr(line_end + 2, next == std::string::npos ? std::string::npos : next - line_end - 2);
            const std::size_t colon = header.find(':');
            if (colon != std::string::npos) {
                std::string value = header.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                request.headers.emplace(lower(header.substr(0, colon)), value);
            }
            line_end = next;
        }
        const std::string length_text = request.header("content-length");
        // Without Content-Length, the body is empty.
        const std::size_t length = length_text.empty() ? 0 : std::stoul(length_text);
        while (data.size() < head_end + 4 + length) {
            if (!stream.wait_readable(m_stop)) { open = false; break; }
            const long n = stream.read(buffer, sizeof buffer);
            if (n <= 0) { open = false; break; }
            data.append(buffer, static_cast<std::size_t>(n));
        }
        if (!open) break;
        request.body = data.substr(head_end + 4, length);
        // Only this request's bytes are removed; any bytes after them stay in data for the next
        // pass of the loop.
        data.erase(0, head_end + 4 + length);

        // The handler is copied under the lock but called after the lock is released, so a handler
        // may itself call route or requests.
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            const auto found = m_routes.find(request.path);
            if (found != m_routes.end()) handler = found->second;
        }
        HttpTestResponse response;
        if (handler) {
            response = handler(request);
        } else {
            response.status = 404;
            response.content_type = "text/html";
            response.body = "<html><body>Not found</body></html>";
        }
        // The delay holds back the whole reply, status line included.
        if (response.delay.count() > 0) std::this_thread::sleep_for(response.delay);
        // A client's "Connection: close" ends the loop after this answer; otherwise the connection
        // stays open for more requests.
        const bool close = lower(request.header("connection")) == "close";
        std::string answer = "HTTP/1.1 " + std::to_string(response.status) + " " + status_text(response.status) + "\r\n";
        if (!response.content_type.empty()) answer += "Content-Type: " + response.content_type + "\r\n";
        answer += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        answer += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        answer += response.body;
        if (!stream.write(answer) || close) open = false;
    }
    // The TLS shutdown is sent before the SSL object is freed and the socket is closed.
    if (stream.ssl) {
        SSL_shutdown(stream.ssl);
        SSL_free(stream.ssl);
    }
    ::close(client);
}

}  // namespace korval::test
