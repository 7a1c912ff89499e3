#include "server/http/http_front.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include <fcntl.h>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/platform/log.h"
#include "server/core/descriptors.h"
#include "server/core/thread_name.h"
#include "server/core/work_pool.h"

namespace orv::server::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bh = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kOwner = "Http";

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HasHeader(const Response& res, std::string_view name) {
  for (const auto& [k, v] : res.headers)
    if (IEquals(k, name)) return true;
  return false;
}

std::string FindParam(std::string_view text, std::string_view name) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto amp = text.find('&', start);
    const std::string_view pair = text.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    const auto eq = pair.find('=');
    if (UrlDecode(pair.substr(0, eq)) == name) return eq == std::string_view::npos ? std::string() : UrlDecode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return {};
}

// Written before any request is read (no route is known): the body every other 503 BUSY carries.
const char* const kBusyAnswer =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: 32\r\n"
    "Retry-After: 1\r\nConnection: close\r\n\r\n{\"success\":false,\"error\":\"BUSY\"}";
static_assert(std::char_traits<char>::length("{\"success\":false,\"error\":\"BUSY\"}") == 32);

// True on a lane's thread while it runs a request's handler or sends answers handed to it. An
// answer made there goes out on the socket from that thread: the I/O thread then only starts the
// next read, instead of also serialising and sending every lane's answer (twice the work of an
// answer made on it). An answer sent from any other thread (the store's writer, which every write
// shares) is handed to a thread of the request's lane, so the writer does no socket work.
thread_local bool t_on_lane = false;

struct OnLane {
  bool was = t_on_lane;
  OnLane() { t_on_lane = true; }
  ~OnLane() { t_on_lane = was; }
  OnLane(const OnLane&) = delete;
  OnLane& operator=(const OnLane&) = delete;
};

// The room of the last body an I/O thread let go, for its next one: a fresh 14 KB string for
// each analytics batch cost the I/O thread a malloc that first consolidated its small free
// chunks, and a free. Room beyond this goes back to the heap.
constexpr std::size_t kKeptBodyBytes = 64 * 1024;

std::string& SpareBody() {
  thread_local std::string room;
  return room;
}

void KeepBody(std::string&& body) {
  if (body.capacity() > kKeptBodyBytes || body.capacity() <= SpareBody().capacity()) return;
  body.clear();
  SpareBody() = std::move(body);
}

// Beast's string body, whose reader starts from the thread's spare room (its value is a plain
// std::string, as Request::body).
struct RequestBody {
  using value_type = std::string;

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(bh::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>& length, beast::error_code& ec) {
      if ((!length || *length <= kKeptBodyBytes) && body_.capacity() < SpareBody().capacity()) body_.swap(SpareBody());
      body_.clear();
      if (length) {
        if (*length > body_.max_size()) {
          ec = bh::error::buffer_overflow;
          return;
        }
        body_.reserve(static_cast<std::size_t>(*length));
      }
      ec = {};
    }

    template <class ConstBufferSequence>
    std::size_t put(const ConstBufferSequence& buffers, beast::error_code& ec) {
      const std::size_t extra = beast::buffer_bytes(buffers);
      if (extra > body_.max_size() - body_.size()) {
        ec = bh::error::buffer_overflow;
        return 0;
      }
      for (const auto b : beast::buffers_range_ref(buffers)) body_.append(static_cast<const char*>(b.data()), b.size());
      ec = {};
      return extra;
    }

    void finish(beast::error_code& ec) { ec = {}; }

   private:
    value_type& body_;
  };
};

// What one read that does not wait takes of a body, on the I/O thread's own scratch.
constexpr std::size_t kScratchReadBytes = 64 * 1024;

char* ReadScratch() {
  thread_local std::unique_ptr<char[]> scratch;
  if (!scratch) scratch = std::make_unique<char[]>(kScratchReadBytes);
  return scratch.get();
}

// The bytes Beast's writer would send for `msg`, in one piece.
std::string Serialized(bh::response<bh::string_body>& msg) {
  std::string out;
  out.reserve(msg.body().size() + 256);
  bh::response_serializer<bh::string_body> sr(msg);
  beast::error_code ec;
  do {
    sr.next(ec, [&](beast::error_code&, const auto& buffers) {
      std::size_t n = 0;
      for (const auto b : beast::buffers_range_ref(buffers)) {
        out.append(static_cast<const char*>(b.data()), b.size());
        n += b.size();
      }
      sr.consume(n);
    });
  } while (!ec && !sr.is_done());
  return out;
}

}  // namespace

std::string UrlDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out.push_back(' ');
    } else if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string BearerToken(const Request& req) {
  const std::string h = req.Header("Authorization");
  if (h.size() < 7 || !IEquals(std::string_view(h).substr(0, 7), "bearer ")) return {};
  const auto b = h.find_first_not_of(" \t", 7);
  if (b == std::string::npos) return {};
  const auto e = h.find_last_not_of(" \t");
  return h.substr(b, e - b + 1);
}

std::string Request::Header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (IEquals(k, name)) return v;
  return {};
}

std::string Request::Param(std::string_view name) const {
  if (auto v = FindParam(query, name); !v.empty()) return v;
  if (Header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) return FindParam(body, name);
  return {};
}

class Session;

struct Front::Impl {
  Limits limits;
  std::vector<Route> routes;
  ErrorFiller error_filler;
  Admission admission;

  // Declared before the io_context: handlers still queued there hold sessions, whose
  // destructors unregister here when the context is destroyed.
  std::mutex sessions_mu;
  std::condition_variable sessions_cv;
  std::unordered_set<Session*> sessions;
  std::atomic<bool> stopping{false};
  std::atomic<std::size_t> body_bytes{0};
  // Completions not sent yet: Stop waits for them, as the store's writer may still send one.
  std::mutex pending_mu;
  std::condition_variable pending_cv;
  std::size_t pending = 0;
  // Notified under the lock: once it is let go, Stop may return and the front go.
  void Settle(std::size_t n) {
    std::lock_guard lock(pending_mu);
    pending -= n;
    pending_cv.notify_all();
  }

  // Answers made off the lanes (the store's writers answer every write they commit), sent from a
  // thread of the request's lane: the writer only queues them, and one wake of that lane carries
  // all it answers meanwhile. Each connection has at most one answer in flight, so the
  // connection limit bounds these lists.
  struct Handoff {
    std::mutex mu;
    std::vector<std::pair<std::shared_ptr<Session>, Response>> answers;
    bool draining = false;  // a drain is queued or running: a new answer joins it
  };
  std::array<Handoff, 4> handoffs;  // one a pool
  void HandOff(Lane lane, std::shared_ptr<Session> session, Response res);
  // Sends what the list holds, and settles it; on a lane's thread, or on the thread that handed
  // over when the lane took no drain.
  void Drain(Handoff& h);

  bool ReserveBody(std::size_t n) {
    std::size_t held = body_bytes.load();
    do {
      if (held + n > limits.max_bodies_bytes) return false;
    } while (!body_bytes.compare_exchange_weak(held, held + n));
    return true;
  }
  void ReleaseBody(std::size_t n) { body_bytes -= n; }

  std::unique_ptr<WorkPool> workers;
  std::unique_ptr<WorkPool> writers;
  std::unique_ptr<WorkPool> bulk;
  std::unique_ptr<WorkPool> cpu;

  asio::io_context ioc;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
  std::optional<tcp::acceptor> acceptor;
  // On the acceptor's strand: the pause after a failed accept, and a descriptor held back so a
  // connection can still be taken and told 503 when every other one is in use.
  std::optional<asio::steady_timer> accept_timer;
  std::int64_t accept_backoff_ms = 0;
  int reserve_fd = -1;
  std::size_t accept_failures = 0;  // since the last warning
  std::chrono::steady_clock::time_point last_accept_warning{};
  std::vector<std::thread> threads;
  bool started = false;

  explicit Impl(Limits l) : limits(std::move(l)), ioc(std::max(1, limits.io_threads)) {}

  const Route* Find(const Request& req) const {
    const Route* best = nullptr;
    for (const auto& r : routes) {
      if (r.method != req.method) continue;
      if (!r.prefix) {
        if (r.path == req.path) return &r;
      } else if (req.path.rfind(r.path, 0) == 0 && (!best || r.path.size() > best->path.size())) {
        best = &r;
      }
    }
    return best;
  }

  static std::size_t PoolIndex(Lane lane) {
    switch (lane) {
      case Lane::Cpu:
      case Lane::CpuFirst: return 3;
      case Lane::Write: return 1;
      case Lane::Bulk: return 2;
      default: return 0;
    }
  }
  WorkPool& PoolOf(Lane lane) {
    switch (lane) {
      case Lane::Cpu:
      case Lane::CpuFirst: return *cpu;
      case Lane::Write: return *writers;
      case Lane::Bulk: return *bulk;
      default: return *workers;
    }
  }

  void Fill(const Request& req, int status, Response& res) {
    res.status = status;
    res.body.clear();
    if (error_filler) error_filler(req, status, res);
  }

  void Accept();
  void OnAcceptError(const beast::error_code& ec);
  void ShedPending();
  void Register(Session* s) {
    std::lock_guard lock(sessions_mu);
    sessions.insert(s);
  }
  void Unregister(Session* s) {
    {
      std::lock_guard lock(sessions_mu);
      sessions.erase(s);
    }
    sessions_cv.notify_all();
  }
};

class Session : public std::enable_shared_from_this<Session> {
  friend class SessionCompletion;
  friend struct Front::Impl;

 public:
  Session(Front::Impl& front, tcp::socket socket) : front_(front), stream_(std::move(socket)) {
    beast::error_code ec;
    const auto ep = stream_.socket().remote_endpoint(ec);
    if (!ec) remote_ = ep.address().to_string();
    stream_.socket().set_option(tcp::no_delay(true), ec);
    front_.Register(this);
  }
  ~Session() {
    ReleaseBody();
    front_.Unregister(this);
  }

  void Start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
  }

  // On the session's strand: an idle or half-read connection closes now; one whose request is
  // being handled or answered finishes that answer first.
  void StopSoon() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->state_ == State::Waiting || self->state_ == State::Reading) {
        beast::error_code ec;
        self->stream_.socket().cancel(ec);
      }
    });
  }

 private:
  enum class State { Waiting, Reading, Handling, Writing, Closed };

  using ms = std::chrono::milliseconds;

  void WaitForRequest() {
    if (front_.stopping) return Close();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(front_.limits.max_header_bytes));
    parser_->body_limit(front_.limits.max_body_bytes);
    request_ = Request{};
    request_.remote_addr = remote_;
    if (buffer_.size() > 0) return ReadHeader();
    // The first byte of a request may take the idle time; from then on the header time runs.
    state_ = State::Waiting;
    stream_.expires_after(ms(first_ ? front_.limits.header_timeout_ms : front_.limits.idle_timeout_ms));
    // Small: an idle connection holds this buffer while it waits; the headers grow it as needed.
    stream_.async_read_some(buffer_.prepare(1024), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->Close();
      self->buffer_.commit(n);
      self->ReadHeader();
    });
  }

  void ReadHeader() {
    state_ = State::Reading;
    // Headers already whole in the buffer (they mostly come in one read) are parsed at once,
    // without a read operation and its pass through the reactor; the parser's limits hold alike.
    if (buffer_.size() > 0) {
      beast::error_code ec;
      buffer_.consume(parser_->put(buffer_.data(), ec));
      if (!ec && parser_->is_header_done()) return OnHeader({});
      if (ec && ec != bh::error::need_more) return OnHeader(ec);
    }
    stream_.expires_after(ms(front_.limits.header_timeout_ms));
    bh::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->OnHeader(ec);
    });
  }

  void OnHeader(beast::error_code ec) {
    if (ec == bh::error::header_limit) return Fail(431);
    if (ec == bh::error::body_limit) return Fail(413);
    if (ec) {
      // A timed-out, cancelled or closed connection gets no answer; malformed requests do.
      if (ec == beast::error::timeout || ec == asio::error::operation_aborted || ec == bh::error::end_of_stream ||
          ec == asio::error::eof || ec == asio::error::connection_reset)
        return Close();
      return Fail(400);
    }
    const auto& h = parser_->get();
    request_.method = std::string(h.method_string());
    const std::string_view target(h.target().data(), h.target().size());
    const auto q = target.find('?');
    request_.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) request_.query = std::string(target.substr(q + 1));
    for (const auto& f : h) request_.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    keep_alive_ = h.keep_alive();
    // Compressed bodies are refused before any of them is read: inflating them would let a
    // small upload grow past every limit. Every Content-Encoding header counts, not the first.
    for (const auto& [name, value] : request_.headers)
      if (IEquals(name, "Content-Encoding") && !IEquals(value, "identity")) return Fail(415);
    // Chunked is the one transfer coding: any other (alone or before chunked) would be a body
    // framed differently from what it claims, the shape of request smuggling.
    {
      int codings = 0;
      for (const auto& [name, value] : request_.headers)
        if (IEquals(name, "Transfer-Encoding") && (++codings > 1 || !IEquals(value, "chunked"))) return Fail(400);
    }
    // The body's share of the memory budget, taken before any of it is read.
    if (!parser_->is_done()) {
      const auto declared = parser_->content_length();
      const std::size_t need = declared ? static_cast<std::size_t>(*declared) : front_.limits.max_body_bytes;
      if (!front_.ReserveBody(need)) return Fail(503);
      body_reserved_ = need;
    }
    if (IEquals(request_.Header("Expect"), "100-continue")) {
      state_ = State::Writing;
      stream_.expires_after(ms(front_.limits.write_timeout_ms));
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(stream_, asio::buffer(kContinue), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) return self->Close();
        self->ReadBody();
      });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    state_ = State::Reading;
    // A small body usually comes in with its headers, and the rest of a larger one is mostly in
    // the socket already (clients write a request whole): what the buffer holds, and then what
    // one read that does not wait finds, is parsed here, which spares the request a read
    // operation and its pass through the reactor. Whatever is still missing is read as before.
    for (bool read_now = false;; read_now = true) {
      if (const int status = ParseBuffered()) return Fail(status);
      if (parser_->is_done()) return Dispatch();
      if (read_now) break;
      // With nothing left over in the buffer, the read goes to the thread's scratch and straight
      // to the body, so a body whole in the socket grows no buffer of the connection's; the bytes
      // the parser leaves (the start of a next request, a chunk's size line cut short) are kept.
      if (buffer_.size() == 0) {
        const std::size_t n = ReadReady(asio::buffer(ReadScratch(), kScratchReadBytes));
        if (n == 0) break;
        std::string_view got(ReadScratch(), n);
        if (const int status = Parse(got)) return Fail(status);
        if (!got.empty()) buffer_.commit(asio::buffer_copy(buffer_.prepare(got.size()), asio::buffer(got.data(), got.size())));
      } else if (!ReadReady()) {
        break;
      }
    }
    // Room for the rest of the body (up to a cap): the buffer's few hundred bytes left by the
    // headers would take an 8 KiB save in a dozen reads, each a pass through the reactor.
    if (const auto rest = parser_->content_length_remaining())
      buffer_.reserve(buffer_.size() + static_cast<std::size_t>(std::min<std::uint64_t>(*rest, kBodyReadBytes)));
    stream_.expires_after(ms(front_.limits.body_timeout_ms));
    bh::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec == bh::error::body_limit) return self->Fail(413);
      if (ec) {
        if (ec == beast::error::timeout || ec == asio::error::operation_aborted || ec == asio::error::eof ||
            ec == bh::error::end_of_stream || ec == asio::error::connection_reset)
          return self->Close();
        return self->Fail(400);
      }
      self->Dispatch();
    });
  }

  // Gives the parser what `data` holds; what it leaves is left in `data`. 0, or the status the
  // request fails with.
  int Parse(std::string_view& data) {
    while (!parser_->is_done() && !data.empty()) {
      beast::error_code ec;
      const std::size_t used = parser_->put(asio::buffer(data.data(), data.size()), ec);
      data.remove_prefix(used);
      if (ec == bh::error::need_more) break;
      if (ec == bh::error::body_limit) return 413;
      if (ec) return 400;
      if (used == 0) break;
    }
    return 0;
  }
  int ParseBuffered() {
    std::string_view data(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    const std::size_t had = data.size();
    const int status = Parse(data);
    buffer_.consume(had - data.size());
    return status;
  }

  // What the socket holds now, into `to`; 0 when nothing came or on an error, which the read
  // operation after it meets again.
  std::size_t ReadReady(asio::mutable_buffer to) {
    beast::error_code ec;
    auto& socket = stream_.socket();
    if (!socket.non_blocking()) socket.non_blocking(true, ec);
    if (ec) return 0;
    const std::size_t n = socket.read_some(to, ec);
    return ec ? 0 : n;
  }
  // The same into the buffer's room (at least 512 bytes); false when nothing came.
  bool ReadReady() {
    const std::size_t room = std::max<std::size_t>(512, buffer_.capacity() - buffer_.size());
    const std::size_t n = ReadReady(buffer_.prepare(room));
    buffer_.commit(n);
    return n > 0;
  }

  void Dispatch() {
    state_ = State::Handling;
    stream_.expires_never();
    request_.body = std::move(parser_->get().body());
    parser_.reset();
    const Route* route = front_.Find(request_);
    if (!route) {
      Response res;
      front_.Fill(request_, 404, res);
      return Write(std::move(res));
    }
    if (front_.admission) {
      Response res;
      if (!front_.admission(request_, res)) return Write(std::move(res));
    }
    const Lane lane = route->lane ? route->lane(request_) : Lane::Worker;
    if (route->async_handler) {
      if (lane == Lane::Io) return RunAsync(*route, lane);
      auto task = [self = shared_from_this(), route, lane] {
        const OnLane on_lane;
        self->RunAsync(*route, lane);
      };
      if (!front_.PoolOf(lane).TrySubmit(std::move(task), lane == Lane::CpuFirst)) return Busy(*route);
      return;
    }
    if (lane == Lane::Io) {
      Response res;
      Run(*route, request_, res);
      return Write(std::move(res));
    }
    auto task = [self = shared_from_this(), route] {
      const OnLane on_lane;
      Response res;
      self->Run(*route, self->request_, res);
      self->SendHere(std::move(res));
    };
    if (!front_.PoolOf(lane).TrySubmit(std::move(task), lane == Lane::CpuFirst)) return Busy(*route);
  }

  void Busy(const Route& route) {
    Response res;
    res.status = 503;
    if (route.busy) route.busy(request_, res);
    else front_.Fill(request_, 503, res);
    if (res.status == 503 && !HasHeader(res, "Retry-After")) res.SetHeader("Retry-After", "1");
    Write(std::move(res));
  }

  void Run(const Route& route, const Request& req, Response& res) { Run(route.handler, req, res); }
  void Run(const Handler& handler, const Request& req, Response& res) {
    try {
      handler(req, res);
    } catch (const std::exception& e) {
      log::Error(kOwner, "unhandled failure on " + req.path + ": " + e.what());
      res = Response{};
      front_.Fill(req, 500, res);
    }
  }

  void RunAsync(const Route& route, Lane lane);

  // An answer after which the connection closes: the rest of the request is not read.
  void Fail(int status) {
    keep_alive_ = false;
    linger_ = true;
    Response res;
    front_.Fill(request_, status, res);
    if (status == 503) res.SetHeader("Retry-After", "1");
    Write(std::move(res));
  }

  void ReleaseBody() {
    if (body_reserved_ == 0) return;
    front_.ReleaseBody(body_reserved_);
    body_reserved_ = 0;
  }

  std::shared_ptr<bh::response<bh::string_body>> Message(Response res) const {
    auto out = std::make_shared<bh::response<bh::string_body>>(static_cast<bh::status>(res.status), 11);
    out->set(bh::field::content_type, res.content_type);
    for (const auto& [k, v] : res.headers) out->insert(k, v);
    out->body() = std::move(res.body);
    out->keep_alive(keep_alive_ && !front_.stopping);
    out->prepare_payload();
    return out;
  }

  // The handler is done with the request: its body and its share of the budget go.
  void Handled() {
    state_ = State::Writing;
    KeepBody(std::move(request_.body));
    request_.body = std::string();
    ReleaseBody();
  }

  void Write(Response res) {
    Handled();
    auto out = Message(std::move(res));
    stream_.expires_after(ms(front_.limits.write_timeout_ms));
    bh::async_write(stream_, *out, [self = shared_from_this(), out](beast::error_code ec, std::size_t) {
      self->Written(ec, out->keep_alive());
    });
  }

  // On a lane's thread while the request is being handled (nothing on the I/O threads touches
  // the socket then: no read, no timer, and a stop leaves a connection in this state alone): the
  // answer is sent from here as far as the socket takes it without waiting, and the I/O thread
  // is left the rest, if any, and the next read.
  void SendHere(Response res) {
    auto out = Message(std::move(res));
    const bool keep_alive = out->keep_alive();
    auto bytes = std::make_shared<std::string>(Serialized(*out));
    out.reset();
    std::size_t sent = 0;
    bool failed = false;
    const int fd = stream_.socket().native_handle();
    while (sent < bytes->size()) {
      const ssize_t n = ::send(fd, bytes->data() + sent, bytes->size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        failed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
      }
    }
    asio::post(stream_.get_executor(), [self = shared_from_this(), bytes = std::move(bytes), sent, failed, keep_alive] {
      self->Handled();
      if (failed) return self->Close();
      if (sent == bytes->size()) return self->Written({}, keep_alive);
      // The client reads slower than it is answered: the rest as any answer, within the write time.
      self->stream_.expires_after(ms(self->front_.limits.write_timeout_ms));
      asio::async_write(self->stream_, asio::buffer(bytes->data() + sent, bytes->size() - sent),
                        [self, bytes, keep_alive](beast::error_code ec, std::size_t) { self->Written(ec, keep_alive); });
    });
  }

  void Written(beast::error_code ec, bool keep_alive) {
    if (!ec && linger_) return Linger();
    if (ec || !keep_alive) return Close();
    first_ = false;
    // An idle connection keeps no buffer beyond what it has already received.
    if (buffer_.size() == 0) buffer_.shrink_to_fit();
    WaitForRequest();
  }

  // After refusing a request whose body is still coming, the rest is read and dropped for a
  // moment before the close: closing with unread bytes would reset the connection, and the
  // client could lose the answer it was sent.
  void Linger() {
    state_ = State::Closed;
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(ms(kLingerMs));
    LingerRead();
  }
  void LingerRead() {
    if (!scratch_) scratch_ = std::make_unique<char[]>(kScratchBytes);
    stream_.async_read_some(asio::buffer(scratch_.get(), kScratchBytes), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->lingered_ += n;
      if (ec || self->lingered_ > kLingerMaxBytes) return self->Close();
      self->LingerRead();
    });
  }

  void Close() {
    state_ = State::Closed;
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.close();
  }

  Front::Impl& front_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<bh::request_parser<RequestBody>> parser_;
  Request request_;
  std::string remote_;
  static constexpr std::int64_t kLingerMs = 1000;
  static constexpr std::size_t kLingerMaxBytes = 16 * 1024 * 1024;
  static constexpr std::size_t kBodyReadBytes = 64 * 1024;

  State state_ = State::Waiting;
  bool keep_alive_ = true;
  bool linger_ = false;
  std::size_t lingered_ = 0;
  static constexpr std::size_t kScratchBytes = 16 * 1024;
  std::unique_ptr<char[]> scratch_;  // only while lingering
  std::size_t body_reserved_ = 0;
  bool first_ = true;
};

// Sends once; counted in the front's pending completions from its making to its send.
class SessionCompletion final : public Completion, public std::enable_shared_from_this<SessionCompletion> {
 public:
  SessionCompletion(std::shared_ptr<Session> session, Lane lane) : session_(std::move(session)), lane_(lane) {
    std::lock_guard lock(session_->front_.pending_mu);
    ++session_->front_.pending;
  }
  ~SessionCompletion() override {
    if (sent_.load()) return;
    Response res;
    session_->front_.Fill(session_->request_, 500, res);
    Send(std::move(res));
  }

  void Send(Response res) override {
    if (sent_.exchange(true)) return;
    Front::Impl& front = session_->front_;
    if (t_on_lane) {
      session_->SendHere(std::move(res));
    } else if (lane_ != Lane::Io) {
      return front.HandOff(lane_, session_, std::move(res));  // settled once sent
    } else {
      asio::post(session_->stream_.get_executor(),
                 [s = session_, res = std::move(res)]() mutable { s->Write(std::move(res)); });
    }
    front.Settle(1);
  }

  void Resume(Handler rest) override {
    if (sent_.load()) return;
    auto task = [self = shared_from_this(), rest = std::move(rest)] {
      Response res;
      self->session_->Run(rest, self->session_->request_, res);
      self->Send(std::move(res));
    };
    if (lane_ == Lane::Io) return asio::post(session_->stream_.get_executor(), std::move(task));
    auto on_lane = [task = std::move(task)] {
      const OnLane lane;
      task();
    };
    if (session_->front_.PoolOf(lane_).TrySubmit(std::move(on_lane), true)) return;
    Response res;
    session_->front_.Fill(session_->request_, 503, res);
    res.SetHeader("Retry-After", "1");
    Send(std::move(res));
  }

  bool sent() const { return sent_.load(); }

 private:
  std::shared_ptr<Session> session_;
  Lane lane_;
  std::atomic<bool> sent_{false};
};

void Session::RunAsync(const Route& route, Lane lane) {
  auto done = std::make_shared<SessionCompletion>(shared_from_this(), lane);
  try {
    route.async_handler(request_, done);
  } catch (const std::exception& e) {
    log::Error(kOwner, "unhandled failure on " + request_.path + ": " + e.what());
    if (!done->sent()) {
      Response res;
      front_.Fill(request_, 500, res);
      done->Send(std::move(res));
    }
  }
}

void Front::Impl::HandOff(Lane lane, std::shared_ptr<Session> session, Response res) {
  Handoff& h = handoffs[PoolIndex(lane)];
  {
    std::lock_guard lock(h.mu);
    h.answers.emplace_back(std::move(session), std::move(res));
    if (h.draining) return;
    h.draining = true;
  }
  // Ahead of the lane's new requests: an answer finishes work already done.
  if (PoolOf(lane).TrySubmit([this, &h] { Drain(h); }, true)) return;
  // The pool no longer takes work (the front stops) or is full: sent from here rather than lost.
  Drain(h);
}

void Front::Impl::Drain(Handoff& h) {
  const OnLane on_lane;
  std::vector<std::pair<std::shared_ptr<Session>, Response>> answers;
  {
    std::lock_guard lock(h.mu);
    answers.swap(h.answers);
    // Answers handed over from now on start a drain of their own, which may run beside this
    // one's sends: one thread sending every answer would bound the route at its pace.
    h.draining = false;
  }
  const std::size_t n = answers.size();
  for (auto& [session, res] : answers) session->SendHere(std::move(res));
  // The sessions are let go before the settle, after which the front may be gone.
  answers.clear();
  Settle(n);
}

void Front::Impl::Accept() {
  acceptor->async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
    if (!ec) {
      bool full;
      {
        std::lock_guard lock(sessions_mu);
        full = sessions.size() >= limits.max_connections;
      }
      if (full || stopping) {
        // Told at once instead of waiting in the backlog; the write may be partial, it is only a hint.
        beast::error_code ignored;
        socket.non_blocking(true, ignored);
        socket.write_some(asio::buffer(kBusyAnswer, std::char_traits<char>::length(kBusyAnswer)), ignored);
        socket.close(ignored);
      } else {
        std::make_shared<Session>(*this, std::move(socket))->Start();
      }
    } else {
      return OnAcceptError(ec);
    }
    accept_backoff_ms = 0;
    Accept();
  });
}

// Retrying a failed accept at once spins a core and floods the log while the cause (no free
// descriptor, no memory) lasts: the loop pauses, longer each time up to a second, and warns at
// most once a second.
void Front::Impl::OnAcceptError(const beast::error_code& ec) {
  const bool out_of_descriptors = ec == asio::error::no_descriptors || ec.value() == ENFILE;
  if (out_of_descriptors) ShedPending();
  ++accept_failures;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_accept_warning >= std::chrono::seconds(1)) {
    log::Warn(kOwner, "accept failed: " + ec.message() + " (" + std::to_string(accept_failures) + " times)" +
                          (out_of_descriptors ? "; new connections hear 503" : ""));
    accept_failures = 0;
    last_accept_warning = now;
  }
  accept_backoff_ms = std::clamp<std::int64_t>(accept_backoff_ms * 2, 5, 1000);
  accept_timer->expires_after(std::chrono::milliseconds(accept_backoff_ms));
  accept_timer->async_wait([this](beast::error_code wait_ec) {
    if (wait_ec || !acceptor->is_open()) return;
    Accept();
  });
}

// With no descriptor left, the waiting connections are taken one at a time on the held-back
// descriptor and told 503, instead of hanging in the backlog until their clients give up.
void Front::Impl::ShedPending() {
  if (reserve_fd >= 0) {
    ::close(reserve_fd);
    reserve_fd = -1;
  }
  const std::size_t len = std::char_traits<char>::length(kBusyAnswer);
  for (int i = 0; i < 1024; ++i) {
    const int fd = ::accept4(acceptor->native_handle(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    [[maybe_unused]] const auto sent = ::send(fd, kBusyAnswer, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
  }
  reserve_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

Front::Front(Limits limits) : impl_(std::make_unique<Impl>(std::move(limits))) {}
Front::~Front() { Stop(); }

void Front::Add(Route route) { impl_->routes.push_back(std::move(route)); }

void Front::Get(std::string path, Handler h, Lane lane) {
  Add(Route{"GET", std::move(path), false, std::move(h), nullptr, [lane](const Request&) { return lane; }, nullptr});
}

void Front::Post(std::string path, Handler h, Lane lane) {
  Add(Route{"POST", std::move(path), false, std::move(h), nullptr, [lane](const Request&) { return lane; }, nullptr});
}

void Front::SetErrorFiller(ErrorFiller f) { impl_->error_filler = std::move(f); }
void Front::SetAdmission(Admission a) { impl_->admission = std::move(a); }

const Limits& Front::limits() const { return impl_->limits; }

std::size_t Front::body_bytes_in_flight() const { return impl_->body_bytes.load(); }

std::size_t Front::open_connections() const {
  std::lock_guard lock(impl_->sessions_mu);
  return impl_->sessions.size();
}

int Front::Start(const std::string& host, int port) {
  auto& im = *impl_;
  if (im.started) return im.acceptor ? im.acceptor->local_endpoint().port() : 0;
  beast::error_code ec;
  asio::ip::address address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
  if (ec) {
    log::Error(kOwner, "not an IP address: " + host);
    return 0;
  }
  // Each connection holds a descriptor: the connection limit is fitted to what the process may
  // open, or running out would fail accepts for everyone instead of answering 503.
  const DescriptorBudget fds = RaiseDescriptorLimit();
  constexpr std::size_t kReservedDescriptors = 64;
  if (const std::size_t fit = ConnectionsThatFit(fds, kReservedDescriptors); im.limits.max_connections > fit) {
    log::Warn(kOwner, "max_connections " + std::to_string(im.limits.max_connections) + " lowered to " +
                          std::to_string(fit) + " by the open-file limit (" + std::to_string(fds.limit) + ")");
    im.limits.max_connections = fit;
  }
  log::Info(kOwner, "up to " + std::to_string(im.limits.max_connections) + " connections (open-file limit " +
                        std::to_string(fds.limit) + (fds.raised ? ", raised to the hard limit" : "") + "; " +
                        std::to_string(fds.in_use) + " open at start for the stores and the rest, " +
                        std::to_string(kReservedDescriptors) + " held back)");
  im.acceptor.emplace(asio::make_strand(im.ioc));
  const tcp::endpoint ep(address, static_cast<unsigned short>(port));
  im.acceptor->open(ep.protocol(), ec);
  if (!ec) im.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) im.acceptor->bind(ep, ec);
  if (!ec) im.acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) im.acceptor->non_blocking(true, ec);
  if (ec) {
    im.acceptor.reset();
    return 0;
  }
  im.accept_timer.emplace(im.acceptor->get_executor());
  if (im.reserve_fd < 0) im.reserve_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Every connection has at most one request in flight, so the connection limit bounds this queue.
  im.workers = std::make_unique<WorkPool>("workers", im.limits.worker_threads, im.limits.max_connections);
  im.writers = std::make_unique<WorkPool>("writers", im.limits.write_threads, im.limits.max_connections);
  im.bulk = std::make_unique<WorkPool>("bulk", im.limits.bulk_threads, std::max<std::size_t>(1, im.limits.bulk_queue));
  im.cpu = std::make_unique<WorkPool>("cpu", im.limits.cpu_threads, std::max<std::size_t>(1, im.limits.cpu_queue));
  im.started = true;
  im.stopping = false;
  im.guard.emplace(im.ioc.get_executor());
  im.Accept();
  for (int i = 0; i < std::max(1, im.limits.io_threads); ++i) im.threads.emplace_back([&im] {
      NameThisThread("orv-io");
      im.ioc.run();
    });
  return im.acceptor->local_endpoint().port();
}

void Front::Stop() {
  auto& im = *impl_;
  if (!im.started) return;
  im.started = false;
  im.stopping = true;
  {
    std::promise<void> closed;
    auto done = closed.get_future();
    asio::post(im.acceptor->get_executor(), [&] {
      beast::error_code ec;
      im.acceptor->close(ec);
      im.accept_timer->cancel();
      closed.set_value();
    });
    done.wait();
  }
  {
    // Held outside the lock: the last reference to a session may be dropped here, and its
    // destructor takes the lock.
    std::vector<std::shared_ptr<Session>> live;
    {
      std::lock_guard lock(im.sessions_mu);
      for (Session* s : im.sessions)
        if (auto p = s->weak_from_this().lock()) live.push_back(std::move(p));
    }
    for (auto& s : live) s->StopSoon();
    live.clear();
    std::unique_lock lock(im.sessions_mu);
    im.sessions_cv.wait_for(lock, std::chrono::milliseconds(im.limits.shutdown_grace_ms),
                            [&] { return im.sessions.empty(); });
  }
  im.guard.reset();
  im.ioc.stop();
  for (auto& t : im.threads) t.join();
  im.threads.clear();
  im.workers->Stop();
  im.writers->Stop();
  im.bulk->Stop();
  im.cpu->Stop();
  {
    // A completion still held (by the store's writer) sends into this front: it must outlive them.
    std::unique_lock lock(im.pending_mu);
    im.pending_cv.wait(lock, [&] { return im.pending == 0; });
  }
  if (im.reserve_fd >= 0) ::close(im.reserve_fd);
  im.reserve_fd = -1;
}

}  // namespace orv::server::http
