// HTTP as a byte stream, both ways. The first byte picks the side. Even: the rest is what a peer
// answers the client's transport on loopback (status line, headers, body, as many answers or as
// few bytes as it likes, then the connection closes); the transport gives an answer within its
// bounds or "no answer" with a reason, never both. Odd: the rest is what a client sends the
// server's front, its end closed after; every answer the front sends is a whole HTTP/1.1 answer
// of its own making (no 5xx), and the front answers the next client as before.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "engine/platform/http.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_quiet_log.h"
#include "server/http/http_front.h"

namespace {

using namespace orv;

constexpr std::size_t kClientMostBody = 1024;

int Connect(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Thousands of inputs a second leave the closed connections' ports waiting out TIME_WAIT, and a
  // fast run can use up the local port range: then connect from another loopback address, whose
  // ports are its own.
  for (std::uint32_t source = 0; source < 64; ++source) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (source > 0) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + source);
      if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        ::close(fd);
        continue;
      }
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    const int error = errno;
    ::close(fd);
    // libFuzzer's timer signal can interrupt a connect: try again from the same address.
    if (error == EINTR) {
      --source;
      continue;
    }
    if (error != EADDRNOTAVAIL && error != EADDRINUSE) return -1;
  }
  return -1;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Everything until the peer closes, or nothing more for `ms`; `reset` when it ended with the
// connection reset (a peer closing with bytes unread), which may drop the last bytes sent.
std::string ReadAll(int fd, int ms, bool* reset = nullptr) {
  std::string out;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && reset) *reset = true;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// ---- the client's transport ----------------------------------------------------------------

int Listener(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    std::abort();
  *port = ntohs(a.sin_port);
  return fd;
}

void ClientReads(std::uint8_t flags, std::string_view answer) {
  static int port = 0;
  static const int listener = Listener(&port);
  // The peer: reads the request's head, answers the input and closes.
  std::thread peer([answer] {
    int fd = -1;
    do fd = ::accept(listener, nullptr, nullptr);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    std::string head;
    char buf[2048];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, 2000);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      head.append(buf, static_cast<std::size_t>(n));
    }
    WriteAll(fd, answer);
    ::shutdown(fd, SHUT_WR);
    (void)ReadAll(fd, 50);
    ::close(fd);
  });
  HttpRequest request;
  request.method = (flags & 2) ? "POST" : (flags & 4) ? "HEAD" : "GET";
  request.url = "http://127.0.0.1:" + std::to_string(port) + "/answer";
  if (request.method == "POST") request.body = R"({"ask":1})";
  request.options.connect_timeout_seconds = 2;
  request.options.timeout_seconds = 5;
  request.options.max_response_bytes = kClientMostBody;
  const HttpResponse r = HttpClient::Send(request);
  peer.join();
  if (r.answered) {
    ORV_FUZZ_CHECK(r.status >= 100 && r.status <= 999 && r.error.empty());
    ORV_FUZZ_CHECK(r.body.size() <= kClientMostBody);
    for (const auto& [name, value] : r.headers) {
      ORV_FUZZ_CHECK(name.find(':') == std::string::npos);
      // One header line each (the transport splits at line feeds), its value without the blanks around it.
      ORV_FUZZ_CHECK(name.find('\n') == std::string::npos && value.find('\n') == std::string::npos);
      ORV_FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.front() != '\t' && value.back() != ' ' &&
                                       value.back() != '\t'));
      ORV_FUZZ_CHECK(r.Header(name).has_value());
    }
  } else {
    ORV_FUZZ_CHECK(r.status == 0 && r.body.empty() && r.headers.empty() && !r.error.empty());
  }
}

// ---- the server's front ----------------------------------------------------------------------

// Kept to the end of the process: its threads serve every input.
server::http::Front* front = nullptr;

int FrontPort() {
  static const int port = [] {
    server::http::Limits limits;
    limits.io_threads = 1;
    limits.worker_threads = 2;
    limits.write_threads = 1;
    limits.bulk_threads = 1;
    limits.cpu_threads = 1;
    limits.max_header_bytes = 4096;
    limits.max_body_bytes = 8192;
    limits.header_timeout_ms = 2000;
    limits.body_timeout_ms = 2000;
    limits.idle_timeout_ms = 2000;
    front = new server::http::Front(limits);
    const auto echo = [](const server::http::Request& q, server::http::Response& a) {
      a.Set(200, "{\"method\":" + std::to_string(q.method.size()) + ",\"body\":" + std::to_string(q.body.size()) +
                     ",\"param\":" + std::to_string(q.Param("a").size()) + "}");
    };
    front->Get("/echo", echo, server::http::Lane::Io);
    front->Post("/echo", echo);
    server::http::Route prefix;
    prefix.method = "POST";
    prefix.path = "/functions/";
    prefix.prefix = true;
    prefix.handler = echo;
    front->Add(prefix);
    const int p = front->Start("127.0.0.1", 0);
    if (p == 0) std::abort();
    return p;
  }();
  return port;
}

// One answer of the front from `at`: its length, or 0 when the bytes there are not one. An answer
// the front makes is a status line, headers with a Content-Length and that many bytes of body.
std::size_t OneAnswer(std::string_view s, int* status) {
  if (s.substr(0, 9) != "HTTP/1.1 " || s.size() < 12) return 0;
  *status = 0;
  for (std::size_t i = 9; i < 12; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    *status = *status * 10 + (s[i] - '0');
  }
  const std::size_t end = s.find("\r\n\r\n");
  if (end == std::string_view::npos) return 0;
  const std::string_view head = s.substr(0, end + 2);
  std::size_t length = 0;
  bool has_length = false;
  for (std::size_t at = head.find("\r\n") + 2; at < head.size();) {
    const std::size_t eol = head.find("\r\n", at);
    const std::string_view line = head.substr(at, eol - at);
    at = eol + 2;
    std::string lower(line.substr(0, line.find(':')));
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower != "content-length") continue;
    std::string_view v = line.substr(line.find(':') + 1);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    if (v.empty()) return 0;
    for (char c : v) {
      if (c < '0' || c > '9') return 0;
      length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    has_length = true;
  }
  // An interim answer (100 Continue) is its head alone.
  if (*status < 200 && !has_length) return end + 4;
  if (!has_length || s.size() < end + 4 + length) return 0;
  return end + 4 + length;
}

void FrontReads(std::string_view stream) {
  const int port = FrontPort();
  const int fd = Connect(port);
  ORV_FUZZ_CHECK(fd >= 0);
  WriteAll(fd, stream);
  ::shutdown(fd, SHUT_WR);
  bool reset = false;
  const std::string answers = ReadAll(fd, 5000, &reset);
  ::close(fd);
  std::string_view rest = answers;
  while (!rest.empty()) {
    int status = 0;
    const std::size_t n = OneAnswer(rest, &status);
    ORV_FUZZ_CHECK(n > 0 || reset);
    if (n == 0) break;
    ORV_FUZZ_CHECK(status >= 100 && status < 500);
    rest.remove_prefix(n);
  }
  // The next client is served as ever (asked twice: a loaded machine may stall the one I/O thread
  // past a read's wait).
  std::string answer;
  int status = 0;
  for (int attempt = 0; attempt < 2 && !(OneAnswer(answer, &status) == answer.size() && status == 200); ++attempt) {
    const int next = Connect(port);
    ORV_FUZZ_CHECK(next >= 0);
    WriteAll(next, "GET /echo?a=xy HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    answer = ReadAll(next, 3000);
    ::close(next);
  }
  if (!(OneAnswer(answer, &status) == answer.size() && status == 200))
    std::fprintf(stderr, "the next client heard %zu bytes: %.200s\n", answer.size(), answer.c_str());
  ORV_FUZZ_CHECK(OneAnswer(answer, &status) == answer.size() && status == 200);
  ORV_FUZZ_CHECK(answer.find("\"param\":2") != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) ClientReads(data[0], rest);
  else FrontReads(rest);
  return 0;
}
