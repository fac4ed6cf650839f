// Servers that tests start on free loopback ports and stop again, also when a test fails: the
// score server (reading its port from its first line) and a throwaway redis-server in a temporary
// folder.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testserver {

// Runs helper servers for tests as child processes and ties each one to the lifetime of a C++
// object, so that a failed assertion or an exception still ends it. ChildProcess forks, executes
// the program and keeps the read end of a pipe on its standard output; both server classes own one
// through a unique_ptr. The score server chooses its own port, which is parsed from its first
// output line, while redis is given a port found beforehand and is then asked with PING until it
// answers. Both server constructors throw when their server does not come up.
class ChildProcess {
 public:
  // The first argument must be a path, because execv does not search PATH. A program that cannot
  // be executed does not throw here: the child exits with 127 and the caller meets the end of its
  // output.
  explicit ChildProcess(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    // The parent must give up its copy of the write end, or reading would never meet the end of
    // the output after the child has exited.
    close(out[1]);
    out_ = out[0];
  }
  ~ChildProcess() {
    stop(SIGKILL);
    if (out_ >= 0) close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of its output, or empty when none comes within `wait`.
  std::string readLine(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    std::string line;
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      // Reading single bytes leaves what follows the newline in the pipe for the next call. At the
      // end of the output the text gathered so far is returned.
      if (read(out_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }
  // Sends the signal and waits for the process; the exit status, or -1 when it was already gone.
  int stop(int sig) {
    if (pid_ <= 0) return -1;
    kill(pid_, sig);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Forgetting the reaped process makes a second stop, such as the destructor's, return -1
    // without signalling a number that the system may have reused.
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// Binding to port 0 lets the kernel choose. The port is free again on return, so another process
// can take it first, which is one reason for RedisServer's retries.
inline int freeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t size = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  close(s);
  return ntohs(a.sin_port);
}

class ScoresServer {
 public:
  // Starts tremor-scores on a free loopback port with `store` and the extra flags.
  ScoresServer(const std::string& store, std::vector<std::string> flags = {}) {
    std::vector<std::string> argv{TREMOR_SCORES_BIN, "--listen", "127.0.0.1:0", "--store", store};
    argv.insert(argv.end(), flags.begin(), flags.end());
    process_ = std::make_unique<ChildProcess>(argv);
    const std::string line = process_->readLine();
    const size_t colon = line.find("127.0.0.1:");
    if (colon == std::string::npos) throw std::runtime_error("tremor-scores did not start: " + line);
    port = std::stoi(line.substr(colon + 10));
  }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(2);
    c.set_read_timeout(10);
    c.set_tcp_nodelay(true);
    return c;
  }
  int stop(int sig) { return process_->stop(sig); }
  int port = 0;

 private:
  std::unique_ptr<ChildProcess> process_;
};

class RedisServer {
 public:
  RedisServer() {
    dir_ = std::filesystem::temp_directory_path() /
           ("tremor-redis-" + std::to_string(getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(dir_);
    for (int attempt = 0; attempt < 5 && !process_; ++attempt) {
      port = freeLoopbackPort();
      auto p = std::make_unique<ChildProcess>(
          std::vector<std::string>{REDIS_SERVER_BIN, "--port", std::to_string(port), "--bind", "127.0.0.1",
                                   "--dir", dir_.string(), "--save", "", "--appendonly", "no", "--daemonize",
                                   "no", "--logfile", (dir_ / "redis.log").string()});
      // A child that does not answer is killed when p leaves the loop body, and the next attempt
      // takes another port.
      if (answers()) process_ = std::move(p);
    }
    if (!process_) throw std::runtime_error("redis-server did not start");
  }
  ~RedisServer() {
    // The server has to end before its folder is removed, since it may still write its log there.
    process_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string store() const { return "redis://127.0.0.1:" + std::to_string(port); }
  int port = 0;

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  // Waits up to 5 s for "+PONG".
  bool answers() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      const int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      char reply[8] = {};
      const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                      write(s, "PING\r\n", 6) == 6 && read(s, reply, 5) == 5 &&
                      std::string(reply, 5) == "+PONG";
      close(s);
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::filesystem::path dir_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace testserver
