#pragma once
// A private PostgreSQL cluster for tests: initdb into a temporary folder, a free port on 127.0.0.1
// only, its socket in that folder, password authentication; stopped and removed at the end of the
// test program. One cluster per test program, started by the first test that asks for it. Run as
// root, the server's programs run as the "postgres" user (the server refuses root).

#include <string>

namespace korval::test {

class PostgresCluster {
public:
    // The shared cluster; null when it cannot be started here (`why` then says why).
    static PostgresCluster* shared(std::string* why = nullptr);
    ~PostgresCluster();

    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    int port() const { return m_port; }
    static constexpr const char* user = "korval";
    static constexpr const char* password = "pa'ss wörd";
    static constexpr const char* database = "postgres";

private:
    PostgresCluster() = default;
    bool start(std::string& why);
    void stop();

    std::string m_folder;
    std::string m_bin;
    std::string m_run_as;  // the user the server's programs run as, empty for this one
    int m_port = 0;
    bool m_started = false;
};

}  // namespace korval::test
