/*
 * Runs a redis-server as a child process and talks to it over short hiredis connections. launch
 * forks and executes the server, then polls it with PING until it answers, exits or runs out of
 * time; the constructor repeats that on fresh ports, while start keeps the port it has. pid_ is
 * the shared state: it is positive from a fork until the child has been reaped, and running, end
 * and start all go by it. Both the PING and cli pass through query, which opens a new connection
 * for each command.
 */
#include "RedisProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace ludo::testing {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The system's choice of a free port, given back at once for redis-server to take.
uint16_t freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) throw std::runtime_error("no socket");
    // The zeroed address leaves the port at 0, which asks the system to pick one; getsockname then
    // reads back which it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    // Closed before the throw, so a failed bind leaves no descriptor behind.
    close(s);
    if (!ok) throw std::runtime_error("no free port on 127.0.0.1");
    return ntohs(a.sin_port);
}

std::string text(const redisReply& r) {
    switch (r.type) {
    case REDIS_REPLY_INTEGER:
        return std::to_string(r.integer);
    case REDIS_REPLY_NIL:
        return "(nil)";
    case REDIS_REPLY_ERROR:
        return "ERR:" + std::string(r.str, r.len);
    case REDIS_REPLY_ARRAY: {
        std::string out;
        for (size_t i = 0; i < r.elements; ++i) {
            if (i) out += '\n';
            // Nested arrays come out flat, their elements joined by the same newline: [1, [2,
            // nil]] reads as 1, 2 and (nil) on three lines.
            out += text(*r.element[i]);
        }
        return out;
    }
    default:
        // Strings and status replies such as OK or PONG land here; taking the length keeps zero
        // bytes inside the value.
        return std::string(r.str, r.len);
    }
}

struct ContextFree {
    void operator()(redisContext* c) const { redisFree(c); }
};
struct ReplyFree {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};

// One command on a connection of its own; nothing when Redis is not there to answer.
std::optional<std::string> query(uint16_t port, const std::string& password, const std::vector<std::string>& args) {
    // One second to connect, then five for each command below, so a silent server cannot hang the
    // test.
    std::unique_ptr<redisContext, ContextFree> c(redisConnectWithTimeout("127.0.0.1", port, timeval{1, 0}));
    if (!c || c->err) return std::nullopt;
    redisSetTimeout(c.get(), timeval{5, 0});
    auto run = [&](const std::vector<std::string>& a) -> std::optional<std::string> {
        // Arguments go with their lengths, so spaces and zero bytes arrive intact. The pointers
        // lead into the caller's strings, which must stay unchanged until the command returns.
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (const auto& s : a) {
            argv.push_back(s.data());
            lens.push_back(s.size());
        }
        std::unique_ptr<redisReply, ReplyFree> r(
            static_cast<redisReply*>(redisCommandArgv(c.get(), int(a.size()), argv.data(), lens.data())));
        if (!r) return std::nullopt;
        return text(*r);
    };
    // No reply and an error reply both differ from OK, so a refused password looks the same to
    // callers as a server that is not there.
    if (!password.empty() && run({"AUTH", password}) != "OK") return std::nullopt;
    return run(args);
}

}  // namespace

RedisProcess::RedisProcess(std::string password) : password_(std::move(password)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ludo-redis.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for redis-server");
    dir_ = pattern;
    // Another process may take the port between our look and redis-server's bind.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freePort();
        if (launch()) return;
    }
    // A constructor that throws gets no destructor call, so the folder is removed here, once its
    // log has been read for the message.
    std::ifstream log(dir_ + "/redis.log");
    std::stringstream said;
    said << log.rdbuf();
    std::filesystem::remove_all(dir_);
    throw std::runtime_error("redis-server (" LUDO_REDIS_SERVER ") did not come up; its log:\n" + said.str());
}

RedisProcess::~RedisProcess() {
    if (running()) end(SIGKILL);
    std::error_code ec;
    // The error_code form is used because an exception must not leave a destructor.
    std::filesystem::remove_all(dir_, ec);
}

bool RedisProcess::launch() {
    std::vector<std::string> args{LUDO_REDIS_SERVER, "--bind", "127.0.0.1", "--port", std::to_string(port_), "--save",
                                  "", "--appendonly", "no", "--dir", dir_, "--protected-mode", "yes", "--logfile",
                                  dir_ + "/redis.log"};
    if (!password_.empty()) args.insert(args.end(), {"--requirepass", password_});
    // Built before the fork, since a child of a threaded process should do little more than make
    // system calls before exec. The pointers lead into args, so nothing may be added to it after
    // this.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Taken before the fork: if the parent dies before the child's prctl call, no death signal
    // will come, and only the changed parent id shows it.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork for " + args[0]);
    if (pid == 0) {
        // Gone with the test, even one that crashed or was killed.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // Nothing of the test's: not its sockets (hiredis's are not close-on-exec), not its blocked signals.
        if (close_range(3, ~0u, 0) != 0)
            for (int fd = 3; fd < 1024; ++fd) close(fd);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // execv returns only on failure and does not search PATH. _exit then skips the test's own
        // exit handlers and buffers, and the parent sees the child end.
        execv(argv[0], argv.data());
        _exit(127);
    }
    pid_ = pid;
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
        int status = 0;
        // WNOHANG gives 0 while the child lives. Looking before each PING ends a lost attempt at
        // once instead of after the full 5 s.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {  // gone: the port was taken
            pid_ = -1;
            return false;
        }
        if (query(port_, password_, {"PING"}) == "PONG") return true;
        std::this_thread::sleep_for(20ms);
    }
    // Still alive but not answering: it is ended here so that the next attempt does not leave it
    // running unowned.
    end(SIGKILL);
    return false;
}

void RedisProcess::end(int signal) {
    if (!running()) return;
    ::kill(pid_, signal);
    int status = 0;
    const auto deadline = Clock::now() + 5s;
    // Polled rather than blocking, so a server that ignores SIGTERM can be killed after 5 s and
    // reported as a test failure.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            // This wait may block, because SIGKILL cannot be caught or ignored.
            waitpid(pid_, &status, 0);
            ADD_FAILURE() << "redis-server did not end on signal " << signal;
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    // Once reaped, the number may pass to another process, so it must not be signalled again.
    pid_ = -1;
}

void RedisProcess::stop() { end(SIGTERM); }

void RedisProcess::kill() { end(SIGKILL); }

void RedisProcess::start() {
    if (running()) return;
    // One attempt only: changing the port would strand clients that already know it.
    if (!launch()) throw std::runtime_error("redis-server did not come up again on port " + std::to_string(port_));
}

std::string RedisProcess::cli(const std::vector<std::string>& args) const {
    auto reply = query(port_, password_, args);
    // Only a missing answer throws; an error from the command itself comes back as ERR: text for
    // the test to compare.
    if (!reply) throw std::runtime_error("redis-server on port " + std::to_string(port_) + " did not answer");
    return *reply;
}

}  // namespace ludo::testing
