#pragma once
// The built game server run as a child process on a loopback port, for suites that drive the
// real programs against each other.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/platform/http.h"

namespace orv::test_support {

struct ServerFiles {
  std::string db;        // "sqlite:<path>"
  std::string settings;  // the settings file (need not exist)
  std::string log;       // the server's stderr, appended
  std::string config;    // the remote-configuration file (none when empty)
};

class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Stop(); }

  // Starts the server on 127.0.0.1:`port`; true once it answers /healthz, false once it has exited
  // (or after a minute, which only a hung start reaches).
  bool Start(int port, const ServerFiles& files) {
    Stop();
    port_ = port;
    const std::string bin = std::string(ORV_BINARY_DIR) + "/server/orvantis-server";
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    pid_ = ::fork();
    if (pid_ == 0) {
      std::freopen(files.log.c_str(), "a", stderr);
      if (files.config.empty())
        ::execl(bin.c_str(), bin.c_str(), "--listen", listen.c_str(), "--db", files.db.c_str(), "--settings",
                files.settings.c_str(), static_cast<char*>(nullptr));
      else
        ::execl(bin.c_str(), bin.c_str(), "--listen", listen.c_str(), "--db", files.db.c_str(), "--settings",
                files.settings.c_str(), "--config", files.config.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
      HttpRequest r;
      r.url = Address() + "/healthz";
      r.options.timeout_seconds = 1;
      if (HttpClient::Send(r).status == 200) return true;
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace orv::test_support
