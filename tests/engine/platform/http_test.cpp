/*
 * Tests an HTTP client whose transfers advance and whose callbacks run only while the main thread
 * is pumped, along with a blocking Send that needs no pump. Most tests queue a request against a
 * loopback server, pump until the callback has stored the response, then inspect it. They separate
 * an answer of any status from no answer, which has status 0, an empty body and an error text. The
 * answering servers run on threads of their own, so tests set expectations before sending and read
 * what was recorded after the response.
 */
#include "engine/platform/http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/task.h"

namespace orv {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A local server on an ephemeral loopback port with the routes the tests need.
class LocalServer {
 public:
  LocalServer() {
    // One request per connection: a kept-alive idle connection would hold one of the server's
    // few threads for seconds while other connections queue.
    server_.set_keep_alive_max_count(1);
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_header("X-Reply", "yes");
      // A 204 reply carries no body, so none is set for it.
      if (res.status != 204) res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      // Only the echo route counts, so requests() says nothing about calls to the other routes.
      ++requests_;
      nlohmann::json j;
      j["method"] = req.method;
      j["path"] = req.path;
      j["query"] = req.get_param_value("i");
      j["body_size"] = req.body.size();
      // The comparison is made on the server and only its result and the size go back, so a large
      // body with NUL bytes need not travel through JSON.
      j["body_matches"] = req.body == expected_body_;
      j["content_type"] = req.get_header_value("Content-Type");
      j["authorization"] = req.get_header_value("Authorization");
      j["expect"] = req.get_header_value("Expect");
      res.set_content(j.dump(), "application/json");
    };
    server_.Get("/echo", echo);
    server_.Post("/echo", echo);
    server_.Put("/echo", echo);
    server_.Delete("/echo", echo);
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      std::string body(3 << 20, '\0');
      // The pattern repeats every 251 bytes, a prime, so a chunk of a power-of-two size that is
      // lost or repeated shifts everything after it and shows up.
      for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 % 251);
      res.set_content(body, "application/octet-stream");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Holds the request open for up to 10 seconds. The predicate keeps a spurious wakeup from
      // ending the wait and lets a handler that arrives after the release return at once.
      released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      // The redirect uses status 302, the library's default, which the redirect test relies on.
      res.set_redirect("/status/200");
      res.set_header("X-First", "1");
    });
    // Binding happens on the constructing thread, so port_ is set before Url() can be called; only
    // the accept loop moves to the new thread.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the accept loop runs would be missed and the loop would never end.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The release comes before the join, because a handler still waiting in the slow route would
  // otherwise delay the end of the server thread by up to 10 seconds.
  ~LocalServer() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Call this before sending the request that is compared with it, since the handler reads the
  // string on a server thread without taking the lock.
  void ExpectBody(std::string body) { expected_body_ = std::move(body); }
  int requests() const { return requests_.load(); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string expected_body_;
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

// A loopback port that refuses connections: bound but never listening, and held while the object
// lives, so no other program running beside the suite can take the number and answer on it.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the kernel for any free one, and getsockname reads the choice back in
    // network byte order.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~RefusingPort() { close(fd_); }
  // A copy would close the same descriptor a second time.
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A listener whose backlog is full, so a new connection attempt is never completed.
class StalledListener {
 public:
  StalledListener() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // With the smallest backlog, and since nothing here ever calls accept, a few connections are
    // enough to fill the queue.
    listen(listener_, 0);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    for (int i = 0; i < 4; ++i) {
      const int c = socket(AF_INET, SOCK_STREAM, 0);
      // Non-blocking, because the attempts that find the queue full would otherwise hang in
      // connect.
      fcntl(c, F_SETFL, O_NONBLOCK);
      connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      // The descriptors stay open until the destructor, as closing them early could free places in
      // the queue.
      fillers_.push_back(c);
    }
  }
  ~StalledListener() {
    for (int c : fillers_) close(c);
    close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// Accepts one connection and keeps the request head exactly as it arrived on the wire.
class RawOnceServer {
 public:
  // The default reply announces its length and closes the connection; a test passes its own bytes
  // to see how the client takes a malformed answer.
  explicit RawOnceServer(std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
      : reply_(std::move(reply)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 4);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      const int c = accept(listener_, nullptr, nullptr);
      // This is the way out when no client ever connected and the destructor shut the listener
      // down.
      if (c < 0) return;
      char buf[4096];
      // The head may arrive in several pieces, so reading goes on until the blank line that ends
      // it. The last piece can bring bytes of the request body along, and those stay in head_ as
      // well.
      while (head_.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        head_.append(buf, static_cast<std::size_t>(n));
      }
      // head_ is not changed after this send, so a test that has the answer can read it without a
      // lock.
      send(c, reply_.data(), reply_.size(), 0);
      close(c);
    });
  }
  // The shutdown wakes a thread still blocked in accept, and the descriptor is closed only after
  // the join, so its number cannot be reused while the thread may still need it.
  ~RawOnceServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/raw"; }
  // Valid once the response has been received.
  const std::string& head() const { return head_; }

 private:
  std::string reply_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string head_;
};

class HttpClientTest : public ::testing::Test {
 protected:
  // Runs whatever earlier tests left queued for the main thread before this one begins.
  void SetUp() override { PumpMainThread(); }

  // Pumps the main thread until the response arrives.
  std::optional<HttpResponse> Await(HttpClient& client, HttpRequest request, double limit = 10.0) {
    std::optional<HttpResponse> got;
    client.Start(std::move(request), [&](HttpResponse r) { got = std::move(r); });
    // If the limit passes first, the result is an empty optional. That differs from a request that
    // got no answer, which does arrive, with answered false, so tests check has_value() before
    // anything else.
    PumpMainThreadUntil([&] { return got.has_value(); }, limit);
    return got;
  }

  // Spares the tests from setting fields one by one; the options keep their defaults until a test
  // changes them on the result.
  static HttpRequest Request(std::string method, std::string url, HttpHeaders headers = {}, std::string body = {}) {
    HttpRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    r.headers = std::move(headers);
    r.body = std::move(body);
    return r;
  }

  // Members are destroyed in reverse order, so the client goes first and drops its transfers
  // before the server shuts down.
  LocalServer server_;
  HttpClient client_;
};

// Error statuses are answers too: 404 and 503 come back with answered set and no error text. The
// 301 is handed over as it is.
TEST_F(HttpClientTest, StatusCodesBodiesAndResponseHeaders) {
  for (int status : {200, 201, 204, 301, 400, 401, 404, 500, 503}) {
    auto r = Await(client_, Request("GET", server_.Url("/status/" + std::to_string(status))));
    ASSERT_TRUE(r.has_value()) << status;
    EXPECT_TRUE(r->answered) << status << " " << r->error;
    EXPECT_EQ(r->status, status);
    EXPECT_EQ(r->body, status == 204 ? "" : "status " + std::to_string(status));
    // The server sends X-Reply, so this lookup also shows that header names match regardless of
    // case.
    EXPECT_EQ(r->Header("x-reply"), "yes") << status;
    EXPECT_EQ(r->Header("X-Missing"), std::nullopt);
    EXPECT_EQ(r->error, "");
  }
}

TEST_F(HttpClientTest, SendsMethodBodyAndHeaders) {
  std::string body = "{\"name\":\"caf\xC3\xA9\"}";
  // The length is given because the text begins with a NUL, at which a plain C string would end.
  // The eight bytes are two NULs and the six letters between them.
  body += std::string("\0binary\0", 8);
  body += std::string(200000, 'x');  // large enough that libcurl would otherwise ask to continue
  server_.ExpectBody(body);
  const HttpHeaders headers = {{"Content-Type", "application/json; charset=UTF-8"},
                               {"Authorization", "Bearer token-123"}};
  struct Case {
    const char* method;
    bool with_body;
  };
  for (const Case& c : {Case{"POST", true}, Case{"PUT", true}, Case{"DELETE", false}, Case{"GET", false}}) {
    auto r = Await(client_, Request(c.method, server_.Url("/echo"), headers, c.with_body ? body : ""));
    ASSERT_TRUE(r.has_value() && r->answered) << c.method;
    ASSERT_EQ(r->status, 200) << c.method;
    const auto j = nlohmann::json::parse(r->body);
    EXPECT_EQ(j["method"], c.method);
    EXPECT_EQ(j["content_type"], "application/json; charset=UTF-8") << c.method;
    EXPECT_EQ(j["authorization"], "Bearer token-123") << c.method;
    // An absent header reads as empty text on the server, so this shows that no Expect header was
    // sent even with the large body.
    EXPECT_EQ(j["expect"], "") << c.method;
    EXPECT_EQ(j["body_size"], c.with_body ? body.size() : 0u) << c.method;
    if (c.with_body) {
      EXPECT_EQ(j["body_matches"], true) << c.method;
    }
  }
}

TEST_F(HttpClientTest, HeadersOnTheWire) {
  // Reading the raw bytes shows the exact spelling and spacing, which a parsing server would not
  // preserve.
  RawOnceServer raw;
  auto r = Await(client_, Request("POST", raw.Url(), {{"X-Empty", ""}, {"X-Spaced", "a  b"}}, "body"));
  ASSERT_TRUE(r && r->answered);
  EXPECT_EQ(r->body, "ok");
  const std::string& head = raw.head();
  EXPECT_EQ(head.rfind("POST /raw HTTP/1.1\r\n", 0), 0u) << head;
  // libcurl takes a header given as a name and a bare colon as a request to remove it, so an empty
  // value needs separate handling to reach the wire at all.
  EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nX-Spaced: a  b\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nContent-Length: 4\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
}

TEST_F(HttpClientTest, PostAndGetShortcuts) {
  server_.ExpectBody("abc");
  std::optional<HttpResponse> posted, fetched;
  client_.Post(server_.Url("/echo"), "abc", {{"Content-Type", "text/plain"}}, {},
               [&](HttpResponse r) { posted = std::move(r); });
  client_.Get(server_.Url("/echo?i=7"), {}, {}, [&](HttpResponse r) { fetched = std::move(r); });
  // Both requests are outstanding together, so the wait is for both and does not depend on which
  // finishes first.
  ASSERT_TRUE(PumpMainThreadUntil([&] { return posted && fetched; }, 10.0));
  EXPECT_EQ(nlohmann::json::parse(posted->body)["method"], "POST");
  EXPECT_EQ(nlohmann::json::parse(posted->body)["body_matches"], true);
  EXPECT_EQ(nlohmann::json::parse(fetched->body)["method"], "GET");
  EXPECT_EQ(nlohmann::json::parse(fetched->body)["query"], "7");
}

TEST_F(HttpClientTest, LargeBodiesArriveWhole) {
  auto r = Await(client_, Request("GET", server_.Url("/big")));
  ASSERT_TRUE(r.has_value() && r->answered);
  ASSERT_EQ(r->body.size(), 3u << 20);
  // Checks 768 of the 3145728 bytes, and the step of 4099 is no multiple of the pattern's 251, so
  // the samples fall on different places in it. ASSERT stops at the first mismatch instead of
  // reporting hundreds.
  for (std::size_t i = 0; i < r->body.size(); i += 4099) {
    ASSERT_EQ(r->body[i], static_cast<char>(i * 31 % 251)) << i;
  }
}

TEST_F(HttpClientTest, AnswersLongerThanTheCapAreNoAnswer) {
  struct Case {
    std::size_t cap;
    bool answered;
  };
  // The body is 3145728 bytes long. A cap one byte lower turns the answer into none and drops the
  // part already read, a cap of exactly that size lets it through, and 0 means no cap.
  for (const Case c : {Case{(3u << 20) - 1, false}, Case{3u << 20, true}, Case{0, true}}) {
    HttpRequest req = Request("GET", server_.Url("/big"));
    req.options.max_response_bytes = c.cap;
    auto r = Await(client_, req);
    ASSERT_TRUE(r.has_value()) << c.cap;
    EXPECT_EQ(r->answered, c.answered) << c.cap << " " << r->error;
    EXPECT_EQ(r->body.size(), c.answered ? (3u << 20) : 0u) << c.cap;
  }
}

TEST_F(HttpClientTest, CompletionsRunOnlyInsideThePump) {
  const auto main_id = std::this_thread::get_id();
  std::optional<std::thread::id> ran_on;
  client_.Get(server_.Url("/echo"), {}, {}, [&](HttpResponse) { ran_on = std::this_thread::get_id(); });
  // A later request, answered outside the client, comes back first: the first one has not even
  // been sent, since transfers advance only in the pump, and its callback has not run.
  ASSERT_TRUE(HttpClient::Send(Request("GET", server_.Url("/echo"))).answered);
  // The single counted request is the blocking one, which proves that the queued one has not
  // reached the server.
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_FALSE(ran_on.has_value());
  EXPECT_EQ(client_.pending(), 1u);
  ASSERT_TRUE(PumpMainThreadUntil([&] { return ran_on.has_value(); }, 10.0));
  EXPECT_EQ(*ran_on, main_id);
  EXPECT_EQ(server_.requests(), 2);
  EXPECT_EQ(client_.pending(), 0u);
}

// Each row ends in the same shape of result whether the failure is in time, in connecting or in
// the URL. The file URL is a scheme libcurl itself can support, so its row shows that the client
// restricts schemes.
TEST_F(HttpClientTest, NoAnswerOutcomes) {
  StalledListener stalled;
  struct Case {
    const char* what;
    HttpRequest request;
    double max_seconds;
  };
  HttpRequest slow = Request("GET", server_.Url("/slow"));
  // The server accepts this connection and then stays silent, so it is the total limit that ends
  // the request.
  slow.options.timeout_seconds = 0.3;
  const RefusingPort refusing;
  HttpRequest refused = Request("GET", refusing.Url());
  HttpRequest connect = Request("GET", "http://127.0.0.1:" + std::to_string(stalled.port()) + "/");
  connect.options.connect_timeout_seconds = 0.3;
  // The total limit is raised far above the connect limit, so an end within 5 seconds can only
  // come from the connect limit.
  connect.options.timeout_seconds = 20;
  // Each ends well before what it would take without its own deadline (the slow route's 10 s, the
  // 20 s total, the default 10 s connect): bounds far from the 0.3 s asked, for a loaded machine.
  const Case cases[] = {
      {"total timeout", slow, 5.0},
      {"refused connection", refused, 5.0},
      {"connect timeout", connect, 5.0},
      {"unknown scheme", Request("GET", "file:///etc/passwd"), 5.0},
      {"no scheme", Request("GET", "127.0.0.1/"), 5.0},
      {"malformed URL", Request("GET", "http://[::1"), 5.0},
  };
  for (const auto& c : cases) {
    const auto start = Clock::now();
    auto r = Await(client_, c.request);
    ASSERT_TRUE(r.has_value()) << c.what;
    EXPECT_FALSE(r->answered) << c.what;
    EXPECT_EQ(r->status, 0) << c.what;
    EXPECT_EQ(r->body, "") << c.what;
    EXPECT_FALSE(r->error.empty()) << c.what;
    EXPECT_LT(SecondsSince(start), c.max_seconds) << c.what;
  }
}

// A status line without a three-digit code is no HTTP answer, though libcurl reads one from it.
TEST_F(HttpClientTest, AStatusLineWithoutAThreeDigitCodeIsNoAnswer) {
  for (const char* reply : {"HTTP/21 20.0OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok",
                            "HTTP/1.1 42 Odd\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"}) {
    // Each reply needs a new server, because one serves a single connection.
    RawOnceServer raw(reply);
    const auto r = Await(client_, Request("GET", raw.Url()));
    ASSERT_TRUE(r.has_value()) << reply;
    EXPECT_FALSE(r->answered) << reply << " read as status " << r->status;
    EXPECT_EQ(r->status, 0) << reply;
    EXPECT_EQ(r->body, "") << reply;
    EXPECT_FALSE(r->error.empty()) << reply;
  }
}

// A line break in a header value would start a header of its own, and a space or colon in a name,
// or a space in the method, would change how the line is parsed. Such requests still complete
// through the callback, with an error text, rather than vanish.
TEST_F(HttpClientTest, UnsafeRequestsAreNotSent) {
  // Logging is off while requests are refused on purpose and has to be turned on again, since the
  // switch outlasts the test.
  log::SetEnabled(false);
  const HttpRequest cases[] = {
      Request("GET", server_.Url("/echo"), {{"X-Injected", "a\r\nAuthorization: Bearer stolen"}}),
      Request("GET", server_.Url("/echo"), {{"X-Nul", std::string("a\0b", 3)}}),
      Request("GET", server_.Url("/echo"), {{"Bad Name", "v"}}),
      Request("GET", server_.Url("/echo"), {{"Bad:Name", "v"}}),
      Request("GET", server_.Url("/echo"), {{"", "v"}}),
      Request("G ET", server_.Url("/echo")),
      Request("get", server_.Url("/echo")),
      Request("GET\r\nX: y", server_.Url("/echo")),
  };
  for (const auto& request : cases) {
    auto r = Await(client_, request);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->answered) << request.method;
    EXPECT_FALSE(r->error.empty());
    // The blocking path is tried with the same requests, as it does not pass through the client's
    // queue.
    auto blocking = HttpClient::Send(request);
    EXPECT_FALSE(blocking.answered);
  }
  log::SetEnabled(true);
  // All the requests target the counted route, so zero shows that no handler ran for either path.
  EXPECT_EQ(server_.requests(), 0);
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
  log::SetEnabled(false);
  bool called = false;
  const auto slow = client_.Get(server_.Url("/slow"), {}, {}, [&](HttpResponse) { called = true; });
  const auto refused = client_.Get("ftp://example/", {}, {}, [&](HttpResponse) { called = true; });
  log::SetEnabled(true);
  // Ids of real requests are not 0, which lets another test use 0 for a request not started yet.
  EXPECT_NE(slow, 0u);
  EXPECT_NE(slow, refused);
  // A request refused at once still counts as pending until the pump has run its callback.
  EXPECT_EQ(client_.pending(), 2u);
  PumpMainThread();
  EXPECT_TRUE(called);  // the refused one completes at the first pump
  called = false;
  // Cancel returns true only for a request that is still pending. A second cancel, a completed
  // request and an unknown id all give false.
  EXPECT_TRUE(client_.Cancel(slow));
  EXPECT_FALSE(client_.Cancel(slow));
  EXPECT_FALSE(client_.Cancel(refused));
  EXPECT_FALSE(client_.Cancel(987654));
  EXPECT_EQ(client_.pending(), 0u);
  // Keeps pumping for a while, because a callback that survived the cancel could only show itself
  // inside the pump.
  const auto start = Clock::now();
  while (SecondsSince(start) < 0.3) PumpMainThread();
  EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, ConcurrentRequestsEachGetTheirOwnAnswer) {
  constexpr int kRequests = 40;
  std::vector<std::string> got(kRequests);
  int done = 0;
  for (int i = 0; i < kRequests; ++i) {
    // The index is captured by value, since the loop has moved on by the time callbacks run. Each
    // writes to its own slot, so the answers may arrive in any order.
    client_.Get(server_.Url("/echo?i=" + std::to_string(i)), {}, {}, [&, i](HttpResponse r) {
      got[i] = r.answered ? nlohmann::json::parse(r.body)["query"].get<std::string>() : "no answer";
      ++done;
    });
  }
  ASSERT_TRUE(PumpMainThreadUntil([&] { return done == kRequests; }, 20.0));
  for (int i = 0; i < kRequests; ++i) EXPECT_EQ(got[i], std::to_string(i));
}

// The first callback cancels one request, starts another and then throws. The pump has to catch
// the exception, log it and carry on, or the 202 request would never complete.
TEST_F(HttpClientTest, CallbacksMayStartCancelOrThrow) {
  std::vector<std::string> lines;
  log::SetSink([&](log::Level, const std::string& line) { lines.push_back(line); });
  std::vector<long> statuses;
  HttpClient::RequestId victim = 0;
  bool victim_called = false;
  client_.Get(server_.Url("/status/201"), {}, {}, [&](HttpResponse r) {
    statuses.push_back(r.status);
    client_.Cancel(victim);
    client_.Get(server_.Url("/status/202"), {}, {}, [&](HttpResponse r2) { statuses.push_back(r2.status); });
    throw std::runtime_error("listener bug");
  });
  // The id is stored after the first request was queued but before any pumping, so the first
  // callback already sees it.
  victim = client_.Get(server_.Url("/slow"), {}, {}, [&](HttpResponse) { victim_called = true; });
  ASSERT_TRUE(PumpMainThreadUntil([&] { return statuses.size() == 2; }, 10.0));
  // The sink refers to the local lines vector, so it is removed before that goes out of scope.
  log::SetSink(nullptr);
  EXPECT_EQ(statuses, (std::vector<long>{201, 202}));
  EXPECT_FALSE(victim_called);
  // Exactly one line also shows that cancelling and starting requests inside a callback logged
  // nothing.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[Http] a completion callback threw: listener bug");
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyWhenAsked) {
  auto plain = Await(client_, Request("GET", server_.Url("/redirect")));
  ASSERT_TRUE(plain && plain->answered);
  // Without the option, the redirect itself is the answer, with its own status and headers.
  EXPECT_EQ(plain->status, 302);
  EXPECT_EQ(plain->Header("X-First"), "1");

  HttpRequest follow = Request("GET", server_.Url("/redirect"));
  follow.options.follow_redirects = true;
  auto followed = Await(client_, follow);
  ASSERT_TRUE(followed && followed->answered);
  EXPECT_EQ(followed->status, 200);
  EXPECT_EQ(followed->body, "status 200");
  EXPECT_EQ(followed->Header("X-First"), std::nullopt);  // headers of the final answer only
}

TEST_F(HttpClientTest, DestroyingTheClientAbandonsItsTransfers) {
  bool called = false;
  {
    HttpClient local;
    local.Get(server_.Url("/slow"), {}, {}, [&](HttpResponse) { called = true; });
    // One pump lets the transfer get under way, so the destructor meets an active request and not
    // just a queued one.
    PumpMainThread();
  }
  // The flag lives outside the client's block, so a callback arriving after the destruction would
  // still be noticed here.
  const auto start = Clock::now();
  while (SecondsSince(start) < 0.2) PumpMainThread();
  EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, TheProcessWideClientIsPolledByThePump) {
  std::optional<HttpResponse> got;
  // This request goes through the shared client, and nothing in the test registers it with the
  // pump; the pump must drive it by itself.
  Http().Get(server_.Url("/status/200"), {}, {}, [&](HttpResponse r) { got = std::move(r); });
  ASSERT_TRUE(PumpMainThreadUntil([&] { return got.has_value(); }, 10.0));
  EXPECT_EQ(got->status, 200);
}

TEST_F(HttpClientTest, BlockingSendFromAnyThread) {
  // Send carries out the whole exchange on the calling thread and returns the response, so no pump
  // is involved.
  auto direct = HttpClient::Send(Request("GET", server_.Url("/status/404")));
  EXPECT_TRUE(direct.answered);
  EXPECT_EQ(direct.status, 404);
  EXPECT_EQ(direct.body, "status 404");

  const RefusingPort refusing;
  auto refused = HttpClient::Send(Request("GET", refusing.Url()));
  EXPECT_FALSE(refused.answered);
  EXPECT_FALSE(refused.error.empty());

  const std::string url = server_.Url("/status/200");
  // The URL is copied into the lambda because it runs on a worker thread. The method is left at
  // its default, which has to be GET for the status route to match.
  auto task = RunWorker<HttpResponse>([url] {
    HttpRequest r;
    r.url = url;
    return HttpClient::Send(r);
  });
  ASSERT_TRUE(PumpMainThreadUntil([&] { return task.is_done(); }, 10.0));
  // Checked before the result is read, because a worker that failed would have no response to
  // give.
  ASSERT_TRUE(task.ok());
  EXPECT_EQ(task.result().status, 200);
}

}  // namespace
}  // namespace orv
