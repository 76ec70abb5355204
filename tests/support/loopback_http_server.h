#pragma once
// A one-thread HTTP server on 127.0.0.1 for tests: it answers every request with a fixed response and
// keeps what it received.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korval::test {

struct ReceivedRequest {
    std::string method;
    std::string target;
    std::string headers;
    std::string body;
};

class LoopbackHttpServer {
public:
    // `delay`: how long each answer is held back (a slow peer).
    explicit LoopbackHttpServer(int status = 200, std::string body = "ok",
                                std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    ~LoopbackHttpServer();
    int port() const { return m_port; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    std::vector<ReceivedRequest> requests() const;
    // The first `count` requests are answered at once, the later ones after the delay.
    void answer_promptly_first(std::size_t count) { m_prompt_requests = count; }

private:
    void serve();

    int m_listen = -1;
    int m_port = 0;
    int m_status;
    std::string m_body;
    std::chrono::milliseconds m_delay;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_prompt_requests{0};
    mutable std::mutex m_mutex;
    std::vector<ReceivedRequest> m_requests;
    std::thread m_thread;
};

}  // namespace korval::test
