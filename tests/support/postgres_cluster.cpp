/*
 * Starts and stops a throwaway PostgreSQL server for the test program. shared() builds the cluster
 * once, in a function-local static, by calling start(). start() finds the newest installed server
 * programs, makes a temporary folder, writes the password file, runs initdb, then starts the
 * server with pg_ctl on a free loopback port, trying up to five ports. Every program runs through
 * run(), a fork/exec wrapper that waits for the child and reads its output back from a log file.
 * When the static is destroyed at exit, the destructor calls stop(), which shuts the server down
 * and deletes the folder.
 */
#include "support/postgres_cluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace korval::test {

namespace {

// The newest installed server's programs (Debian keeps them out of PATH).
std::string server_bin() {
    // Folder names are read with atoi, so "16" gives 16 and a non-numeric name gives 0. A missing
    // /usr/lib/postgresql is reported through error and returns an empty string.
    std::string best;
    int best_version = -1;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string name = entry.path().filename().string();
        const int version = std::atoi(name.c_str());
        // Only folders with bin/initdb count. With 14 and 16 both installed, the result is the 16
        // folder's bin.
        if (version > best_version && std::filesystem::exists(entry.path() / "bin" / "initdb")) {
            best_version = version;
            best = (entry.path() / "bin").string();
        }
    }
    return best;
}

// Returns a port the kernel picked for a throwaway socket, or 0 on failure. The socket is closed
// before the server binds, so another process may take the port first; this is why start()
// retries.
int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Runs a server program (as `run_as` when given) and waits for it; its output goes to `output`. No
// shell and no Qt: the cluster is also stopped after the test program's application object is gone.
bool run(const std::string& run_as, const std::string& folder, const std::string& program,
         std::vector<std::string> arguments, std::string& output) {
    // argv[0] is also the file execv runs, so program must be a full path.
    arguments.insert(arguments.begin(), program);
    if (!run_as.empty()) {
        // Found before forking: the child only calls what is safe after fork in a threaded program.
        std::string runuser;
        for (const char* candidate : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"}) {
            if (::access(candidate, X_OK) == 0) {
                runuser = candidate;
                break;
            }
        }
        if (runuser.empty()) {
            output = "runuser is not installed";
            return false;
        }
        // The command becomes "runuser -u <user> -- <program> <arguments...>".
        arguments.insert(arguments.begin(), {runuser, "-u", run_as, "--"});
    }
    std::vector<char*> argv;
    // The pointers borrow the strings in arguments, which must not change before execv.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Built before fork, so the child only calls open, dup2, chdir, execv and _exit.
    const std::string log = folder + "/command.log";
    const pid_t child = ::fork();
    if (child < 0) {
        output = "fork failed";
        return false;
    }
    if (child == 0) {
        // Stdout and stderr both go to command.log. O_TRUNC empties it on every run, so output
        // holds only the latest command's messages.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        // Exit codes 126 (chdir failed) and 127 (exec failed) both count as failure in the parent.
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // Calls waitpid again whenever a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(log);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only a normal exit with status 0 counts as success; a child killed by a signal fails.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

PostgresCluster* PostgresCluster::shared(std::string* why) {
    static std::string failure;
    // The lambda runs once, on the first call. A failed start is kept as a null pointer, so later
    // calls return null without retrying and still report the same failure.
    static std::unique_ptr<PostgresCluster> cluster = [] {
        std::unique_ptr<PostgresCluster> made(new PostgresCluster);
        // On failure made is destroyed here, and its destructor's stop() removes whatever folder
        // start already made.
        if (!made->start(failure)) {
            std::fprintf(stderr, "\n*** PostgreSQL tests cannot run: %s ***\n\n", failure.c_str());
            return std::unique_ptr<PostgresCluster>();
        }
        return made;
    }();
    if (!cluster && why) *why = failure;
    return cluster.get();
}

bool PostgresCluster::start(std::string& why) {
    m_bin = server_bin();
    if (m_bin.empty()) {
        why = "no PostgreSQL server under /usr/lib/postgresql (scripts/setup installs it)";
        return false;
    }
    // mkdtemp replaces the X's in place, so pattern holds the created folder's path afterwards.
    char pattern[] = "/tmp/korval-pg-XXXXXX";
    if (!::mkdtemp(pattern)) {
        why = "cannot make a temporary folder";
        return false;
    }
    m_folder = pattern;
    // Under root, the folder and the password file are handed to the postgres account, and every
    // program then runs as that account.
    if (::geteuid() == 0) {
        const passwd* account = ::getpwnam("postgres");
        if (!account) {
            why = "running as root and there is no \"postgres\" user to run the server";
            return false;
        }
        if (::chown(m_folder.c_str(), account->pw_uid, account->pw_gid) != 0) {
            why = "cannot hand the temporary folder to the postgres user";
            return false;
        }
        m_run_as = "postgres";
    }
    const std::string data = m_folder + "/data";
    const std::string password_file = m_folder + "/password";
    {
        std::ofstream file(password_file);
        file << password << "\n";
        if (!file) {
            why = "cannot write the password file";
            return false;
        }
    }
    if (!m_run_as.empty()) {
        const passwd* account = ::getpwnam(m_run_as.c_str());
        if (::chown(password_file.c_str(), account->pw_uid, account->pw_gid) != 0) {
            why = "cannot hand the password file to the postgres user";
            return false;
        }
    }
    std::string output;
    // scram-sha-256 makes every connection use the password. The superuser is named by the class's
    // user constant, and --no-sync skips flushing the new cluster to disk.
    if (!run(m_run_as, m_folder, m_bin + "/initdb",
             {"-D", data, "-U", user, "--pwfile", password_file, "--auth", "scram-sha-256", "-E", "UTF8", "--locale",
              "C.UTF-8", "--no-sync"},
             output)) {
        why = "initdb failed: " + output;
        return false;
    }
    // Each attempt takes a fresh port, because the one free_port found may be taken before the
    // server binds it. output keeps only the last attempt's messages.
    for (int attempt = 0; attempt < 5 && !m_started; ++attempt) {
        m_port = free_port();
        const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(m_port) +
                                    " -c unix_socket_directories=" + m_folder +
                                    " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
        // -w with -t 60 makes pg_ctl wait up to 60 seconds for the server to be ready before
        // returning.
        m_started = run(m_run_as, m_folder, m_bin + "/pg_ctl",
                        {"-D", data, "-o", options, "-l", m_folder + "/server.log", "-w", "-t", "60", "start"}, output);
    }
    if (!m_started) {
        why = "the server did not start: " + output;
        return false;
    }
    return true;
}

void PostgresCluster::stop() {
    // Only a server this object started is stopped, with a fast shutdown; pg_ctl's result is
    // ignored.
    if (m_started) {
        std::string output;
        run(m_run_as, m_folder, m_bin + "/pg_ctl", {"-D", m_folder + "/data", "-m", "fast", "-w", "stop"}, output);
        m_started = false;
    }
    if (!m_folder.empty()) {
        std::error_code error;
        // With an error_code, remove_all reports failures instead of throwing. Clearing m_folder
        // makes a second stop() do nothing.
        std::filesystem::remove_all(m_folder, error);
        m_folder.clear();
    }
}

PostgresCluster::~PostgresCluster() { stop(); }

}  // namespace korval::test
