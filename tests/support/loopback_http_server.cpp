#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace korval::test {

LoopbackHttpServer::LoopbackHttpServer(int status, std::string body, std::chrono::milliseconds delay)
    : m_status(status), m_body(std::move(body)), m_delay(delay) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads the chosen one back into
    // m_port.
    address.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 8) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The join waits for the connection in hand, which can take up to a 2000 ms read poll plus
    // m_delay, before the loop next checks m_stop.
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
}

std::vector<ReceivedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackHttpServer::serve() {
    while (!m_stop) {
        pollfd waiting{m_listen, POLLIN, 0};
        // The 50 ms timeout keeps the loop coming back to m_stop; a timeout and a poll error are
        // both just retried.
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0) continue;
        std::string data;
        char buffer[4096];
        std::size_t header_end = std::string::npos;
        std::size_t wanted = 0;
        // Reads the head, then as many body bytes as Content-Length says (bounded by a short poll).
        while (true) {
            pollfd readable{client, POLLIN, 0};
            // Two seconds of silence end reading with whatever arrived, so a client that never
            // completes its body still gets an answer.
            if (::poll(&readable, 1, 2000) <= 0) break;
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) break;
            data.append(buffer, static_cast<std::size_t>(n));
            if (header_end == std::string::npos) {
                header_end = data.find("\r\n\r\n");
                if (header_end != std::string::npos) {
                    // The match is exact and case-sensitive, and it only counts inside the head;
                    // otherwise wanted stays 0 and the body is whatever came in with the head.
                    const auto pos = data.find("Content-Length: ");
                    if (pos != std::string::npos && pos < header_end)
                        wanted = std::stoul(data.substr(pos + 16, data.find("\r\n", pos) - pos - 16));
                }
            }
            // Example: a head whose blank line starts at offset 100, with Content-Length 20, stops
            // reading once 124 bytes are held.
            if (header_end != std::string::npos && data.size() >= header_end + 4 + wanted) break;
        }
        ReceivedRequest request;
        // Without a blank line the request keeps empty fields, but it is still recorded and
        // answered.
        if (header_end != std::string::npos) {
            const std::string line = data.substr(0, data.find("\r\n"));
            request.method = line.substr(0, line.find(' '));
            // The target is the text between the first and last space of the request line: "GET
            // /a?b HTTP/1.1" gives "/a?b".
            request.target = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
            request.headers = data.substr(0, header_end);
            request.body = data.substr(header_end + 4);
        }
        std::size_t received = 0;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            // received is this request's 1-based count. With answer_promptly_first(2), the third
            // and later requests are delayed.
            received = m_requests.size();
        }
        if (m_delay.count() > 0 && received > m_prompt_requests) std::this_thread::sleep_for(m_delay);
        // "Connection: close" and the close() below make each connection carry exactly one
        // request.
        const std::string response = "HTTP/1.1 " + std::to_string(m_status) + " X\r\nContent-Length: " +
                                     std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
        (void)!::write(client, response.data(), response.size());
        ::close(client);
    }
}

}  // namespace korval::test
