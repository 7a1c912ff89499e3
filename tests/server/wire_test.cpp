// The wire under hostile and crowded use: bodies over the limit in every transfer encoding,
// compressed bodies, slow and idle connections, the connection limit, a saturated hashing pool.
// Each check waits on what the server does (an answer, a close, a count, a held route); the
// suite "WireTiming" keeps the checks whose proof is a time, under the label "wallclock".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "test_server.h"

namespace orv::server {
namespace {

using testing::Answer;
using testing::TestServer;
using Clock = std::chrono::steady_clock;

// A plain TCP connection, for what no well-behaved client library would send.
class Raw {
 public:
  explicit Raw(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval tv{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }
  ~Raw() { ::close(fd_); }
  bool connected() const { return connected_; }
  int fd() const { return fd_; }

  bool Send(std::string_view s) {
    while (!s.empty()) {
      const ssize_t n = ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Everything until the peer closes or the wait runs out.
  std::string ReadAll(int wait_ms) { return Read(wait_ms, true); }
  // What arrives within the wait, stopping after the first answer's headers and body.
  std::string ReadAnswer(int wait_ms) { return Read(wait_ms, false); }
  // Whether the peer closed the connection within the wait.
  bool ClosedWithin(int wait_ms) {
    Read(wait_ms, true);
    return closed_;
  }

 private:
  std::string Read(int wait_ms, bool until_close) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    while (Clock::now() < deadline) {
      // At least 1 us (a zero timeout blocks for ever) and under a second in the microseconds
      // field (a full second there is refused, leaving the socket with no timeout at all).
      const auto left = std::max<std::int64_t>(
          1, std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count());
      timeval tv{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      const ssize_t n = ::recv(fd_, buf_.data(), buf_.size(), 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        closed_ = true;
        break;
      }
      if (n < 0) break;
      out.append(buf_.data(), static_cast<std::size_t>(n));
      if (!until_close && Complete(out)) break;
    }
    return out;
  }
  static bool Complete(const std::string& s) {
    const auto end = s.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const auto cl = s.find("Content-Length: ");
    if (cl == std::string::npos || cl > end) return true;
    return s.size() >= end + 4 + std::stoul(s.substr(cl + 16));
  }

  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  // Reads of more than a loopback segment (64 KiB): a reader taking a few KiB at a time frees too
  // little window for the kernel to announce before its delayed acknowledgement, and a large
  // answer then crawls at a window per timer (1 MB/s under the sanitizers).
  std::vector<char> buf_ = std::vector<char>(256 * 1024);
};

// How long a read waits for what must come: only a hung server reaches it.
constexpr int kMustComeMs = 30000;

int StatusOf(const std::string& answer) {
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

// A size line of /proc/self/status ("VmRSS:", "VmHWM:") in bytes.
std::int64_t StatusBytes(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size())) * 1024;
  return 0;
}

// The highest resident size while `work` runs, above the size before it: the kernel's high-water
// mark, reset first, so no peak is missed however the threads are scheduled. Where the reset is
// refused the mark can only read higher.
template <typename F>
std::int64_t GrowthDuring(F&& work) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::int64_t before = StatusBytes("VmRSS:");
  work();
  return StatusBytes("VmHWM:") - before;
}

// Polls `done` until it holds; false after a minute, which only a hung server reaches.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

constexpr std::size_t kBodyLimit = 1024 * 1024;

// The sanitizer build keeps freed memory in quarantine and runs several times slower: its bounds
// are looser, still far from what an unbounded server would show.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::int64_t kSlack = 4;
#else
constexpr std::int64_t kSlack = 1;
#endif

TEST(Wire, BodiesOverTheLimitAreRefusedInEveryEncodingBeforeTheyAreHeld) {
  TestServer t([](ServerSettings& s) { s.max_body_bytes = kBodyLimit; });
  const auto session = t.Anonymous();
  const std::string chunk_data(64 * 1024, 'x');
  char size_line[32];
  std::snprintf(size_line, sizeof size_line, "%zx\r\n", chunk_data.size());
  const std::string chunk = size_line + chunk_data + "\r\n";

  struct Case {
    const char* name;
    std::string head;
    bool chunked;
    int status;
  };
  const std::string start = "POST /functions/loadCloudSave HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                            session.id_token + "\r\nContent-Type: application/json\r\n";
  const std::vector<Case> cases = {
      {"a declared length over the limit", start + "Content-Length: 1073741824\r\n\r\n", false, 413},
      {"a chunked body of 256 MiB", start + "Transfer-Encoding: chunked\r\n\r\n", true, 413},
      {"a gzip body, before any token is checked",
       "POST /functions/loadCloudSave HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\n"
       "Transfer-Encoding: chunked\r\n\r\n",
       true, 415},
      {"gzip in a second Content-Encoding header",
       start + "Content-Encoding: identity\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n", true, 415},
      {"a transfer coding before chunked", start + "Transfer-Encoding: gzip, chunked\r\n\r\n", true, 400},
      {"a second Transfer-Encoding header", start + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
       true, 400},
  };
  for (const Case& c : cases) {
    std::string answer;
    const std::int64_t growth = GrowthDuring([&] {
      Raw r(t.port());
      ASSERT_TRUE(r.connected());
      ASSERT_TRUE(r.Send(c.head));
      if (c.chunked) {
        // Far more than the limit, unless the server stops reading first.
        for (int i = 0; i < 4096 && r.Send(chunk); ++i) {
        }
      } else {
        r.Send(std::string(256 * 1024, 'x'));
      }
      answer = r.ReadAnswer(kMustComeMs);
    });
    EXPECT_EQ(StatusOf(answer), c.status) << c.name << ": " << answer.substr(0, 200);
    EXPECT_NE(answer.find("\"success\":false"), std::string::npos) << c.name;
    // At most the limit is held; growing a string to it briefly holds the old copy beside it.
    EXPECT_LT(growth, kSlack * static_cast<std::int64_t>(3 * kBodyLimit)) << c.name << ": 256 MiB were offered";
  }
  EXPECT_EQ(t.Get("/healthz").status, 200);
}

TEST(Wire, IdentityEncodingAndExpectContinueAreServed) {
  TestServer t;
  const std::string body = R"({})";
  Raw r(t.port());
  ASSERT_TRUE(r.Send("POST /auth/v1/signUpAnonymous HTTP/1.1\r\nHost: x\r\nContent-Encoding: identity\r\n"
                     "Expect: 100-continue\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n"));
  const std::string cont = r.ReadAnswer(kMustComeMs);
  EXPECT_EQ(StatusOf(cont), 100) << cont;
  ASSERT_TRUE(r.Send(body));
  const std::string answer = r.ReadAnswer(kMustComeMs);
  EXPECT_EQ(StatusOf(answer), 200) << answer;
}

// Requests that came in one write, bodies with their headers, are each read whole and answered
// in order; a body or headers whose rest comes later are waited for.
TEST(Wire, BodiesInTheBufferAndBehindItAreEachReadWholeInOrder) {
  TestServer t;
  Raw r(t.port());
  const std::string post = "POST /functions/loadCloudSave HTTP/1.1\r\nHost: x\r\n";
  ASSERT_TRUE(r.Send("POST /auth/v1/signUpAnonymous HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                     "Content-Length: 2\r\n\r\n{}" +
                     post + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n" + "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n" +
                     post + "Content-Length: 2\r\n\r\n{"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(r.Send("}GET /heal"));  // the next request's headers come in two parts
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(r.Send("thz HTTP/1.1\r\nHost: x\r\n\r\n" + post + "Content-Length: 2\r\nConnection: close\r\n\r\n{}"));
  const std::string all = r.ReadAll(kMustComeMs);
  std::vector<int> statuses;
  for (auto at = all.find("HTTP/1.1 "); at != std::string::npos; at = all.find("HTTP/1.1 ", at + 1))
    statuses.push_back(std::atoi(all.c_str() + at + 9));
  EXPECT_EQ(statuses, (std::vector<int>{200, 401, 200, 401, 200, 401})) << all;
}

// Bodies below and past what one read takes at once (64 KiB), with a declared length or chunked,
// sent whole with the next request in the same write, or cut anywhere (inside the headers, the
// body, a chunk's size line) with the rest coming later: each is read whole, and the request
// right behind it on the same connection too.
TEST(Wire, BodiesAreReadWholeHoweverTheyArrive) {
  TestServer t;
  const std::string head = "POST /auth/v1/signUpAnonymous HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
  const auto sized = [&](std::size_t n) {
    const std::string body = "{" + std::string(n, ' ') + "}";
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  // Chunks of 10,000 bytes (size line "2710"); the cut lands inside the second one's size line.
  const auto chunked = [&](std::size_t chunks) {
    std::string out = head + "Transfer-Encoding: chunked\r\n\r\n1\r\n{\r\n";
    for (std::size_t i = 0; i < chunks; ++i) out += "2710\r\n" + std::string(10000, ' ') + "\r\n";
    return out + "1\r\n}\r\n0\r\n\r\n";
  };
  const std::string chunked_20 = chunked(20);
  const std::size_t in_size_line = chunked_20.find("2710", chunked_20.find("2710") + 1) + 2;
  const std::string next = "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  struct Case {
    const char* what;
    std::string request;
    std::size_t first_part;  // sent first; the rest, with the next request, 50 ms later
  };
  const std::string small = sized(14 * 1024), large = sized(300 * 1024);
  for (const Case& c : std::vector<Case>{
           {"14 KiB whole, the next request with it", small, small.size() + next.size()},
           {"14 KiB cut in the headers", small, 100},
           {"14 KiB cut in the body", small, 4000},
           {"300 KiB whole", large, large.size()},
           {"300 KiB whole, the next request with it", large, large.size() + next.size()},
           {"300 KiB cut early", large, 1000},
           {"300 KiB cut past the first read", large, 100 * 1024},
           {"chunked whole, the next request with it", chunked_20, chunked_20.size() + next.size()},
           {"chunked cut in a size line", chunked_20, in_size_line},
       }) {
    SCOPED_TRACE(c.what);
    const std::string all_sent = c.request + next;
    Raw r(t.port());
    ASSERT_TRUE(r.Send(all_sent.substr(0, c.first_part)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (c.first_part < all_sent.size()) {
      ASSERT_TRUE(r.Send(all_sent.substr(c.first_part)));
    }
    const std::string all = r.ReadAll(kMustComeMs);
    std::vector<int> statuses;
    for (auto at = all.find("HTTP/1.1 "); at != std::string::npos; at = all.find("HTTP/1.1 ", at + 1))
      statuses.push_back(std::atoi(all.c_str() + at + 9));
    EXPECT_EQ(statuses, (std::vector<int>{200, 200})) << all.substr(0, 300);
  }
}

TEST(Wire, SlowAndIdleConnectionsOnEveryIoThreadDoNotHoldUpOthers) {
  constexpr int kIoThreads = 2;
  TestServer t([](ServerSettings& s) {
    s.io_threads = kIoThreads;
    s.threads = 2;
    // Neither time may end a held connection while the test runs, however slowly it runs.
    s.header_timeout_ms = 600000;
    s.idle_timeout_ms = 600000;
  });
  const std::string request = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::size_t half = request.size() / 2;
  // Four per I/O thread stopped in the middle of their header, four more merely kept alive.
  std::vector<std::unique_ptr<Raw>> slow, idle;
  for (int i = 0; i < 4 * kIoThreads; ++i) {
    idle.push_back(std::make_unique<Raw>(t.port()));
    ASSERT_TRUE(idle.back()->Send(request));
    EXPECT_EQ(StatusOf(idle.back()->ReadAnswer(kMustComeMs)), 200);
    slow.push_back(std::make_unique<Raw>(t.port()));
    ASSERT_TRUE(slow.back()->Send(std::string_view(request).substr(0, half)));
  }
  ASSERT_TRUE(WaitFor([&] { return t.server().http().open_connections() >= slow.size() + idle.size(); }))
      << "the server holds every slow and idle connection";
  for (int i = 0; i < 50; ++i) ASSERT_EQ(t.Get("/healthz").status, 200) << "a normal client waited behind the slow ones";
  // They were held all along: each slow one ends its header now and is answered, each idle one
  // is still open for its next request.
  for (auto& s : slow) {
    ASSERT_TRUE(s->Send(std::string_view(request).substr(half)));
    EXPECT_EQ(StatusOf(s->ReadAnswer(kMustComeMs)), 200);
  }
  for (auto& c : idle) {
    ASSERT_TRUE(c->Send(request));
    EXPECT_EQ(StatusOf(c->ReadAnswer(kMustComeMs)), 200);
  }
}

TEST(Wire, HeaderAndIdleTimesAreEnforced) {
  {
    // A header that never ends is cut, however steadily it trickles; the idle time is far off,
    // so only the header time can cut it.
    TestServer t([](ServerSettings& s) {
      s.header_timeout_ms = 600;
      s.idle_timeout_ms = 600000;
    });
    Raw r(t.port());
    bool closed = false;
    for (int i = 0; i < 600 && !closed; ++i) closed = !r.Send("X") || r.ClosedWithin(100);
    EXPECT_TRUE(closed);
  }
  {
    // A kept-alive connection is closed after the idle time; the header time is far off.
    TestServer t([](ServerSettings& s) {
      s.header_timeout_ms = 600000;
      s.idle_timeout_ms = 300;
    });
    Raw r(t.port());
    ASSERT_TRUE(r.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(StatusOf(r.ReadAnswer(kMustComeMs)), 200);
    EXPECT_TRUE(r.ClosedWithin(kMustComeMs));
  }
  {
    // Headers over the size limit: 431 and the connection closes.
    TestServer t;
    Raw r(t.port());
    ASSERT_TRUE(r.Send("GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(64 * 1024, 'a') + "\r\n\r\n"));
    EXPECT_EQ(StatusOf(r.ReadAnswer(kMustComeMs)), 431);
  }
}

TEST(Wire, ConnectionsOverTheLimitAreToldToComeBack) {
  TestServer t([](ServerSettings& s) { s.max_connections = 4; });
  std::vector<std::unique_ptr<Raw>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<Raw>(t.port()));
    ASSERT_TRUE(held.back()->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_EQ(StatusOf(held.back()->ReadAnswer(kMustComeMs)), 200);
  }
  Raw extra(t.port());
  const std::string answer = extra.ReadAll(kMustComeMs);
  EXPECT_EQ(StatusOf(answer), 503) << answer;
  EXPECT_NE(answer.find("Retry-After"), std::string::npos);
  held.clear();
  // The held ones are gone once the server has seen them close.
  EXPECT_TRUE(WaitFor([&] { return t.server().http().open_connections() == 0; }));
  EXPECT_EQ(t.Get("/healthz").status, 200);
}

// A route on the hashing lane that holds its thread until the test opens it.
class Gate {
 public:
  ~Gate() { Open(); }
  void Enter() {
    std::unique_lock lock(mu_);
    ++entered_;
    cv_.notify_all();
    cv_.wait_for(lock, std::chrono::minutes(2), [this] { return open_; });
  }
  bool WaitEntered(int n) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::minutes(1), [&] { return entered_ >= n; });
  }
  int entered() {
    std::lock_guard lock(mu_);
    return entered_;
  }
  void Open() {
    std::lock_guard lock(mu_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int entered_ = 0;
  bool open_ = false;
};

TEST(Wire, AFullHashingLaneAnswersBusyAtOnceWhileOtherRoutesAreServed) {
  Gate gate;
  TestServer t(
      [](ServerSettings& s) {
        s.hash_threads = 1;
        s.hash_queue = 1;
      },
      [&gate](GameServer& g) {
        g.http().Post("/test/hold", [&gate](const http::Request&, http::Response& res) {
          gate.Enter();
          res.Set(200, R"({"success":true})");
        }, http::Lane::Cpu);
      });
  // Opened before the server stops, whatever ends the test.
  const std::shared_ptr<void> open_at_end(nullptr, [&gate](void*) { gate.Open(); });
  ASSERT_FALSE(t.EmailUser("crowd@example.com", "right-password").uid.empty());

  // One hold runs on the lane's only thread; of two more, one waits in its queue of one and the
  // other is turned away, and from then on the lane is full until the gate opens.
  std::atomic<int> holds_turned_away{0}, holds_served{0};
  std::vector<std::thread> holders;
  const auto hold = [&] {
    const int status = t.Post("/test/hold", Json::object()).status;
    ++(status == 503 ? holds_turned_away : holds_served);
  };
  holders.emplace_back(hold);
  ASSERT_TRUE(gate.WaitEntered(1));
  holders.emplace_back(hold);
  holders.emplace_back(hold);
  ASSERT_TRUE(WaitFor([&] { return holds_turned_away.load() == 1; }));

  const Json wrong{{"email", "crowd@example.com"}, {"password", "wrong-password"}};
  for (int i = 0; i < 5; ++i) {
    const Answer a = t.Post("/auth/v1/signIn", wrong);
    EXPECT_EQ(a.status, 429) << a.text;
    EXPECT_EQ(a.body.value("error", ""), "TOO_MANY_REQUESTS") << a.text;
    EXPECT_NE(a.body.value("message", "").find("busy"), std::string::npos) << a.text;
    EXPECT_GT(a.body.value("retryAfterMs", 0), 0);
    EXPECT_EQ(t.Get("/healthz").status, 200) << "other routes waited behind the hashing";
    EXPECT_EQ(t.Get("/time").status, 200) << "other routes waited behind the hashing";
  }
  // Every answer above came while the lane was still held: busy at once, never queued.
  EXPECT_EQ(gate.entered(), 1);
  EXPECT_EQ(holds_served.load(), 0);

  gate.Open();
  for (auto& h : holders) h.join();
  EXPECT_EQ(holds_served.load(), 2);
  EXPECT_EQ(t.Post("/auth/v1/signIn", wrong).body.value("error", ""), "INVALID_CREDENTIAL") << "the lane serves again";
}

// --- Checks whose proof is a time (label "wallclock", run alone by ./run wallclock) -------------

TEST(WireTiming, SlowAndIdleConnectionsOnEveryIoThreadDoNotDelayOthers) {
  constexpr int kIoThreads = 2;
  TestServer t([](ServerSettings& s) {
    s.io_threads = kIoThreads;
    s.threads = 2;
  });
  // Four per I/O thread trickling a header byte every 2 s, four more merely kept alive.
  std::vector<std::unique_ptr<Raw>> slow, idle;
  for (int i = 0; i < 4 * kIoThreads; ++i) {
    slow.push_back(std::make_unique<Raw>(t.port()));
    idle.push_back(std::make_unique<Raw>(t.port()));
    ASSERT_TRUE(idle.back()->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(StatusOf(idle.back()->ReadAnswer(2000)), 200);
  }
  const std::string request = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    for (std::size_t i = 0; i < request.size() && !stop; ++i) {
      for (auto& s : slow) s->Send(std::string_view(&request[i], 1));
      for (int k = 0; k < 40 && !stop; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::int64_t worst_ms = 0;
  const auto until = Clock::now() + std::chrono::milliseconds(4500);
  int answered = 0;
  while (Clock::now() < until) {
    const auto started = Clock::now();
    EXPECT_EQ(t.Get("/healthz").status, 200);
    worst_ms = std::max<std::int64_t>(
        worst_ms, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    ++answered;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop = true;
  trickle.join();
  EXPECT_GT(answered, 50);
  EXPECT_LT(worst_ms, kSlack * 250) << "a normal client waited behind the slow ones";
}

TEST(WireTiming, HeaderAndIdleTimesAreEnforcedOnTime) {
  TestServer t([](ServerSettings& s) {
    s.header_timeout_ms = 600;
    s.idle_timeout_ms = 300;
  });
  {
    // A header that never ends is cut at the header time, however steadily it trickles.
    Raw r(t.port());
    const auto started = Clock::now();
    bool closed = false;
    for (int i = 0; i < 30 && !closed; ++i) {
      r.Send("X");
      closed = r.ClosedWithin(100);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    EXPECT_TRUE(closed);
    EXPECT_LT(ms, 1500);
  }
  {
    // A kept-alive connection is closed after the idle time.
    Raw r(t.port());
    ASSERT_TRUE(r.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(StatusOf(r.ReadAnswer(2000)), 200);
    EXPECT_TRUE(r.ClosedWithin(1500));
  }
  {
    // Headers over the size limit: 431 and the connection closes.
    Raw r(t.port());
    ASSERT_TRUE(r.Send("GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(64 * 1024, 'a') + "\r\n\r\n"));
    EXPECT_EQ(StatusOf(r.ReadAnswer(2000)), 431);
  }
}

// Every body being read or handled shares one memory budget: a request whose body does not fit
// beside the others hears 503 before any of it is read, and a body's share comes back when it
// is answered or its connection drops.
TEST(Wire, BodiesShareOneMemoryBudget) {
  constexpr std::size_t kBody = 1024 * 1024;
  TestServer t([](ServerSettings& s) {
    s.max_body_bytes = kBody;
    s.max_bodies_bytes = 2 * kBody;
  });
  auto& front = t.server().http();
  const std::string head = "POST /functions/loadCloudSave HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                           std::to_string(kBody) + "\r\n\r\n";
  auto wait_for_bytes = [&](std::size_t n) {
    WaitFor([&] { return front.body_bytes_in_flight() == n; });
    return front.body_bytes_in_flight();
  };
  Raw a(t.port());
  auto b = std::make_unique<Raw>(t.port());
  ASSERT_TRUE(a.Send(head + "{}"));
  ASSERT_TRUE(b->Send(head + "{}"));
  ASSERT_EQ(wait_for_bytes(2 * kBody), 2 * kBody);

  struct Case {
    const char* name;
    std::string request;
  };
  for (const Case& c : {Case{"declared length", head},
                        Case{"chunked", "POST /functions/loadCloudSave HTTP/1.1\r\nHost: x\r\n"
                                        "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n"}}) {
    Raw over(t.port());
    ASSERT_TRUE(over.Send(c.request));
    const std::string answer = over.ReadAll(kMustComeMs);
    EXPECT_EQ(StatusOf(answer), 503) << c.name << ": " << answer;
    EXPECT_NE(answer.find("Retry-After: 1"), std::string::npos) << c.name;
  }

  // The first body completes and is answered: its share is back, and a new body fits.
  ASSERT_TRUE(a.Send(std::string(kBody - 2, ' ')));
  EXPECT_EQ(StatusOf(a.ReadAnswer(kMustComeMs)), 401);
  EXPECT_EQ(wait_for_bytes(kBody), kBody);
  Raw next(t.port());
  ASSERT_TRUE(next.Send(head + "{}" + std::string(kBody - 2, ' ')));
  EXPECT_EQ(StatusOf(next.ReadAnswer(kMustComeMs)), 401);
  // A connection dropped mid-body gives its share back too.
  b.reset();
  EXPECT_EQ(wait_for_bytes(0), 0u);
}

// How many of the connections have something to read (an answer or a close) when the wait ends
// or `enough` of them have; each is counted once.
std::size_t AnsweredWithin(const std::vector<std::unique_ptr<Raw>>& conns, std::size_t enough, int wait_ms) {
  std::vector<pollfd> fds;
  for (const auto& c : conns) fds.push_back({c->fd(), POLLIN, 0});
  std::size_t answered = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  while (answered < enough && Clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (::poll(fds.data(), fds.size(), static_cast<int>(std::max<std::int64_t>(1, left))) <= 0) continue;
    for (auto& f : fds)
      if (f.fd >= 0 && f.revents) {
        ++answered;
        f.fd = -1;  // poll skips it from now on
      }
  }
  return answered;
}

// The executable with few descriptors under a flood of idle connections: the connection limit
// is fitted to the open-file limit at start (so the flood meets the documented 503), and a
// process whose descriptors run out while it runs answers 503 too, without spinning on accept or
// flooding the log; a connection already open keeps being served.
TEST(Wire, FewDescriptorsUnderAnIdleFlood) {
  rlimit own{};
  ::getrlimit(RLIMIT_NOFILE, &own);
  own.rlim_cur = own.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &own);
  const std::string binary = std::string(ORV_BINARY_DIR) + "/server/orvantis-server";
  struct Case {
    const char* name;
    rlim_t start_limit;  // the child's limit at start (0: inherited)
    bool lower_while_running;
  };
  for (const Case& c : {Case{"low limit at start", 192, false}, Case{"limit lowered while running", 0, true}}) {
    SCOPED_TRACE(c.name);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer runtime probes memory through a pipe of its own before each first virtual
    // call it checks: in a process with no descriptor left that probe fails and is reported as a
    // broken object, aborting the server. The unsanitized run covers this case.
    if (c.lower_while_running) continue;
#endif
    testing::TempDir dir;
    const std::string log_path = dir.File("server.log");
    const testing::ServerProcess server = testing::StartServerProcess(
        binary, "sqlite:" + dir.File("o.db"), dir.File("settings.json"), log_path, 2400, c.start_limit);
    ASSERT_NE(server.port, 0) << "the server did not start";
    Raw kept(server.port);
    ASSERT_TRUE(kept.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_EQ(StatusOf(kept.ReadAnswer(kMustComeMs)), 200);
    std::size_t room = 0;
    if (c.lower_while_running) {
      // A handful of descriptors beyond those open now.
      std::size_t open = 0;
      for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(server.pid) + "/fd"))
        ++open;
      room = 6;
      const rlimit rl{open + room, open + room};
      ASSERT_EQ(::prlimit(server.pid, RLIMIT_NOFILE, &rl, nullptr), 0);
    } else {
      std::ifstream in(log_path);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      std::smatch m;
      ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(lowered to (\d+) by the open-file limit \(192\))"))) << text;
      room = std::stoul(m[1]);
      ASSERT_LT(room, 192u);
    }
    constexpr std::size_t kFlood = 300;
    std::vector<std::unique_ptr<Raw>> flood;
    for (std::size_t i = 0; i < kFlood; ++i) flood.push_back(std::make_unique<Raw>(server.port));
    // Every connection the server cannot hold hears 503 and is closed (a running process may
    // open or close a descriptor of its own meanwhile: a few either way).
    const std::size_t refused = kFlood - room - (c.lower_while_running ? 8 : 0);
    EXPECT_GE(AnsweredWithin(flood, refused, 2 * kMustComeMs), refused);
    EXPECT_EQ(StatusOf(flood.back()->ReadAll(kMustComeMs)), 503);
    ASSERT_TRUE(kept.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(StatusOf(kept.ReadAnswer(kMustComeMs)), 200);
    flood.clear();

    ::kill(server.pid, SIGTERM);
    int status = 0;
    ::waitpid(server.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the server did not stop cleanly";
    std::ifstream in(log_path);
    std::size_t warnings = 0;
    std::string log_text;
    for (std::string line; std::getline(in, line);) {
      warnings += line.find("accept failed") != std::string::npos;
      log_text += line + "\n";
    }
    if (::testing::Test::HasFailure()) ADD_FAILURE() << "the server's log:\n" << log_text;
    // At most one a second (spinning wrote millions).
    EXPECT_LE(warnings, 30u);
  }
}

TEST(WireTiming, ASaturatedHashingPoolAnswersRetryAtOnceWhileOtherRoutesStayFast) {
  TestServer t([](ServerSettings& s) {
    // Four times the interactive passes: a route stuck behind two hashes would wait hundreds of
    // milliseconds, well clear of what a loaded machine adds to a prompt answer.
    s.password_cost = PasswordCost::Interactive();
    s.password_cost.ops_limit *= 4;
    s.hash_threads = 1;
    s.hash_queue = 1;
  });
  ASSERT_FALSE(t.EmailUser("crowd@example.com", "right-password").uid.empty());

  constexpr int kCrowd = 12;
  std::vector<Answer> answers(kCrowd);
  std::vector<std::int64_t> took(kCrowd);
  std::vector<std::thread> crowd;
  std::atomic<bool> go{false};
  for (int i = 0; i < kCrowd; ++i) {
    crowd.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      const auto started = Clock::now();
      answers[i] = t.Post("/auth/v1/signIn", Json{{"email", "crowd@example.com"}, {"password", "wrong-password"}});
      took[i] = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    });
  }
  go = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::int64_t health_ms = 0;
  for (int i = 0; i < 5; ++i) {
    const auto started = Clock::now();
    EXPECT_EQ(t.Get("/healthz").status, 200);
    EXPECT_EQ(t.Get("/time").status, 200);
    health_ms = std::max<std::int64_t>(
        health_ms, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
  }
  for (auto& c : crowd) c.join();

  int busy = 0;
  for (int i = 0; i < kCrowd; ++i) {
    const Answer& a = answers[i];
    if (a.body.value("error", "") == "TOO_MANY_REQUESTS" && a.body.value("message", "").find("busy") != std::string::npos) {
      ++busy;
      EXPECT_EQ(a.status, 429);
      EXPECT_GT(a.body.value("retryAfterMs", 0), 0);
      EXPECT_LT(took[i], kSlack * 200) << "a busy answer comes at once";
    } else {
      EXPECT_EQ(a.body.value("error", ""), "INVALID_CREDENTIAL") << a.text;
    }
  }
  EXPECT_GE(busy, kCrowd - 4) << "one hashing thread and one queued request at a time";
  EXPECT_LT(health_ms, kSlack * 250) << "other routes waited behind the hashing";
}

// A lane's answer goes out from the lane's thread as far as the socket takes it; what a client
// reading slowly has not taken yet follows from the I/O thread. Each answer arrives whole and in
// order, the connection goes on after it (or closes, when asked), from a plain handler and from
// a completion alike.
TEST(Wire, LaneAnswersLargerThanTheSocketTakesArriveWholeAndInOrder) {
  constexpr std::size_t kBig = 16 * 1024 * 1024;  // far past loopback's socket buffers
  std::string big(kBig, '\0');
  for (std::size_t i = 0; i < kBig; ++i) big[i] = static_cast<char>('a' + i % 23);
  http::Front front(http::Limits{});
  front.Get("/big", [&](const http::Request&, http::Response& res) { res.Set(200, big, "text/plain"); });
  http::Route later;
  later.method = "POST";
  later.path = "/later";
  later.lane = [](const http::Request&) { return http::Lane::Write; };
  later.async_handler = [](const http::Request& req, std::shared_ptr<http::Completion> done) {
    http::Response res;
    res.Set(201, std::string(4 * 1024 * 1024, req.body.empty() ? '-' : req.body[0]), "text/plain");
    done->Send(std::move(res));
  };
  front.Add(std::move(later));
  const int port = front.Start("127.0.0.1", 0);
  ASSERT_NE(port, 0);
  const auto body_of = [](const std::string& answer) {
    const auto end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
  };

  Raw raw(port);
  ASSERT_TRUE(raw.connected());
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(raw.Send("GET /big HTTP/1.1\r\nHost: t\r\n\r\n"));
    // Not read for a moment: the lane's send fills the buffers and leaves the rest waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string answer = raw.ReadAnswer(kMustComeMs);
    ASSERT_EQ(StatusOf(answer), 200) << answer.substr(0, 200);
    EXPECT_NE(answer.find("Content-Length: " + std::to_string(kBig) + "\r\n"), std::string::npos);
    EXPECT_TRUE(body_of(answer) == big) << "round " << round << ": " << body_of(answer).size() << " bytes";
  }
  ASSERT_TRUE(raw.Send("POST /later HTTP/1.1\r\nHost: t\r\nContent-Length: 1\r\nConnection: close\r\n\r\nx"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string last = raw.ReadAll(kMustComeMs);
  ASSERT_EQ(StatusOf(last), 201) << last.substr(0, 200);
  EXPECT_NE(last.find("Connection: close\r\n"), std::string::npos);
  EXPECT_TRUE(body_of(last) == std::string(4 * 1024 * 1024, 'x')) << body_of(last).size() << " bytes";
  EXPECT_TRUE(raw.ClosedWithin(kMustComeMs)) << "closed after the answer it asked to be the last";
  front.Stop();
}

// A bulk route whose requests wait, each with its completion, until the test answers them from a
// thread that is no lane's, as a store's writer does.
struct HeldAnswers {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::pair<std::string, std::shared_ptr<http::Completion>>> held;

  http::Route Route() {
    http::Route r;
    r.method = "POST";
    r.path = "/later";
    r.lane = [](const http::Request&) { return http::Lane::Bulk; };
    r.async_handler = [this](const http::Request& req, std::shared_ptr<http::Completion> done) {
      std::lock_guard lock(mu);
      held.emplace_back(req.body, std::move(done));
      cv.notify_all();
    };
    return r;
  }
  bool WaitFor(std::size_t n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(30), [&] { return held.size() == n; });
  }
  // Answers every waiting request with what `answer` makes of its body, from the calling thread.
  void AnswerAll(const std::function<http::Response(const std::string&)>& answer) {
    std::lock_guard lock(mu);
    for (auto& [body, done] : held) done->Send(answer(body));
    held.clear();
  }
};

// Answers a store's writer makes (sent from a thread that is no lane's) go out from a thread of
// the request's lane: answers larger than the socket takes, sent together from one thread to
// connections that do not read them for a moment, each arrive whole and in order, and the
// connections go on after them.
TEST(Wire, AnswersSentFromAnotherThreadLargerThanTheSocketTakesArriveWholeAndInOrder) {
  constexpr std::size_t kBig = 4 * 1024 * 1024;
  constexpr int kConnections = 4;
  HeldAnswers later;
  http::Front front(http::Limits{});
  front.Add(later.Route());
  const int port = front.Start("127.0.0.1", 0);
  ASSERT_NE(port, 0);
  // Each answer's bytes tell its request and their place in it.
  const auto answer_for = [&](const std::string& body) {
    std::string out(kBig, '\0');
    for (std::size_t i = 0; i < kBig; ++i) out[i] = static_cast<char>('a' + (i + body.size() * 7 + body[0]) % 23);
    return out;
  };

  std::vector<std::unique_ptr<Raw>> raws;
  for (int c = 0; c < kConnections; ++c) {
    raws.push_back(std::make_unique<Raw>(port));
    ASSERT_TRUE(raws.back()->connected());
  }
  for (int round = 0; round < 2; ++round) {
    for (int c = 0; c < kConnections; ++c) {
      const std::string body = std::string(1, static_cast<char>('A' + c)) + std::string(static_cast<std::size_t>(round), 'r');
      ASSERT_TRUE(raws[static_cast<std::size_t>(c)]->Send("POST /later HTTP/1.1\r\nHost: t\r\nContent-Length: " +
                                                         std::to_string(body.size()) + "\r\n\r\n" + body));
    }
    ASSERT_TRUE(later.WaitFor(kConnections));
    std::thread writer([&] {
      later.AnswerAll([&](const std::string& body) {
        http::Response res;
        res.Set(200, answer_for(body), "text/plain");
        return res;
      });
    });
    writer.join();
    // Not read for a moment: the sends fill the socket buffers and leave the rest waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int c = 0; c < kConnections; ++c) {
      const std::string body = std::string(1, static_cast<char>('A' + c)) + std::string(static_cast<std::size_t>(round), 'r');
      const std::string answer = raws[static_cast<std::size_t>(c)]->ReadAnswer(kMustComeMs);
      ASSERT_EQ(StatusOf(answer), 200) << answer.substr(0, 200);
      const auto end = answer.find("\r\n\r\n");
      ASSERT_NE(end, std::string::npos);
      EXPECT_TRUE(answer.compare(end + 4, std::string::npos, answer_for(body)) == 0)
          << "round " << round << ", connection " << c << ": " << answer.size() - end - 4 << " bytes";
    }
  }
  front.Stop();
}

// Answers sent from another thread while the front stops are not lost: within the grace they
// go out as any answer; past it, with the front's threads gone, from the sending thread itself.
// The stop returns only once every held answer was sent.
TEST(Wire, AnswersHeldByAnotherThreadDuringTheStopReachTheirClients) {
  for (const bool past_grace : {false, true}) {
    SCOPED_TRACE(past_grace ? "past the grace" : "within the grace");
    constexpr int kConnections = 6;
    http::Limits limits;
    limits.shutdown_grace_ms = past_grace ? 50 : 30000;
    auto front = std::make_unique<http::Front>(limits);
    HeldAnswers later;
    front->Add(later.Route());
    const int port = front->Start("127.0.0.1", 0);
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<Raw>> raws;
    for (int c = 0; c < kConnections; ++c) {
      raws.push_back(std::make_unique<Raw>(port));
      ASSERT_TRUE(raws.back()->connected());
      const std::string body = "n" + std::to_string(c);
      ASSERT_TRUE(raws.back()->Send("POST /later HTTP/1.1\r\nHost: t\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\n\r\n" + body));
    }
    ASSERT_TRUE(later.WaitFor(kConnections));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
      front->Stop();
      stopped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(stopped) << "the stop returned with answers still held";
    later.AnswerAll([](const std::string& body) {
      http::Response res;
      res.Set(200, "{\"for\":\"" + body + "\"}");
      return res;
    });
    stopper.join();
    EXPECT_TRUE(stopped);
    for (int c = 0; c < kConnections; ++c) {
      const std::string answer = raws[static_cast<std::size_t>(c)]->ReadAnswer(kMustComeMs);
      EXPECT_EQ(StatusOf(answer), 200) << "connection " << c << ": " << answer.substr(0, 200);
      EXPECT_NE(answer.find("\r\n\r\n{\"for\":\"n" + std::to_string(c) + "\"}"), std::string::npos) << answer;
      EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << "no request follows a stop";
    }
    front.reset();
    for (int c = 0; c < kConnections; ++c)
      EXPECT_TRUE(raws[static_cast<std::size_t>(c)]->ClosedWithin(kMustComeMs)) << "connection " << c;
  }
}

}  // namespace
}  // namespace orv::server
