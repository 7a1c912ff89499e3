#pragma once
// A relay on the loopback between a client and a real server: every request goes on to the server
// and its answer comes back, except requests whose path starts with a failing prefix, which are
// cut (the connection closes without an answer). One request per connection; the relay asks the
// server to close after its answer. Header-only, for the suites that need a network fault on one
// route only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::testing {

class FaultRelay {
 public:
  // `upstream_port`: the server's port on 127.0.0.1.
  FaultRelay(int upstream_port, std::string failing_prefix)
      : upstream_port_(upstream_port), failing_prefix_(std::move(failing_prefix)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 64);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Accept(); });
  }
  ~FaultRelay() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mu_);
      workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
  }
  FaultRelay(const FaultRelay&) = delete;
  FaultRelay& operator=(const FaultRelay&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int cut() const { return cut_; }
  int relayed() const { return relayed_; }

 private:
  void Accept() {
    while (!stop_) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::lock_guard lock(mu_);
      workers_.emplace_back([this, c] { Serve(c); });
    }
  }

  // The request head and as much body as its Content-Length says.
  static bool ReadRequest(int c, std::string& head, std::string& body) {
    std::string in;
    char buf[8192];
    std::size_t end = std::string::npos;
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return false;
      in.append(buf, static_cast<std::size_t>(n));
    }
    head = in.substr(0, end + 2);
    body = in.substr(end + 4);
    std::size_t length = 0;
    for (std::size_t at = 0; at < head.size();) {
      const std::size_t eol = head.find("\r\n", at);
      std::string line = head.substr(at, eol - at);
      for (auto& ch : line) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (line.rfind("content-length:", 0) == 0) length = std::strtoul(line.c_str() + 15, nullptr, 10);
      at = eol + 2;
    }
    while (body.size() < length) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return false;
      body.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  // The head with "Connection: close" in place of any connection header.
  static std::string Closing(const std::string& head) {
    std::string out;
    for (std::size_t at = 0; at < head.size();) {
      const std::size_t eol = head.find("\r\n", at);
      const std::string line = head.substr(at, eol - at);
      std::string lower = line;
      for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (lower.rfind("connection:", 0) != 0) out += line + "\r\n";
      at = eol + 2;
    }
    return out + "Connection: close\r\n\r\n";
  }

  void Serve(int c) {
    std::string head, body;
    if (ReadRequest(c, head, body)) {
      const std::size_t sp = head.find(' ');
      const std::string path = sp == std::string::npos ? "" : head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
      if (path.rfind(failing_prefix_, 0) == 0) {
        ++cut_;
      } else {
        ++relayed_;
        Forward(c, Closing(head) + body);
      }
    }
    ::shutdown(c, SHUT_RDWR);
    ::close(c);
  }

  void Forward(int c, const std::string& request) const {
    const int u = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(upstream_port_));
    if (::connect(u, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(u, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      // The answer ends at its Content-Length (a server may keep the connection regardless), or
      // when the server closes.
      std::string answer;
      std::size_t want = std::string::npos;
      char buf[8192];
      for (ssize_t n; answer.size() < want && (n = ::recv(u, buf, sizeof buf, 0)) > 0;) {
        answer.append(buf, static_cast<std::size_t>(n));
        const std::size_t end = answer.find("\r\n\r\n");
        if (want == std::string::npos && end != std::string::npos) {
          std::string head = answer.substr(0, end);
          for (auto& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
          if (const std::size_t at = head.find("\r\ncontent-length:"); at != std::string::npos)
            want = end + 4 + std::strtoul(head.c_str() + at + 17, nullptr, 10);
        }
      }
      ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
    ::close(u);
  }

  int upstream_port_;
  std::string failing_prefix_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> cut_{0};
  std::atomic<int> relayed_{0};
  std::mutex mu_;
  std::vector<std::thread> workers_;
  std::thread thread_;
};

}  // namespace orv::testing
