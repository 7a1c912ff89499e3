#pragma once
// The wire: HTTP/1.1 on Boost.Beast over Boost.Asio. A few I/O threads carry every connection
// asynchronously, so an idle or slow client costs a socket and a buffer, never a thread. Route
// handlers are plain functions run on one of five lanes: the I/O thread itself (no blocking
// work), the worker pool (store access), the writer pool (handlers that wait on a durable write,
// kept apart so a slow disk cannot hold every worker), the bulk pool (high-volume writes to a
// store of their own, the analytics, kept apart so that store's stalls hold no other write), or
// the CPU pool (password hashing). The CPU and bulk pools' bounded queues answer "busy" at once
// when full.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::server::http {

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string path;    // the target up to '?', as sent
  std::string query;   // after '?', without it
  std::string remote_addr;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (compared case-insensitively); empty when absent.
  std::string Header(std::string_view name) const;
  // A query parameter, or a member of an application/x-www-form-urlencoded body; decoded.
  std::string Param(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  void Set(int s, std::string b, std::string type = "application/json") {
    status = s;
    body = std::move(b);
    content_type = std::move(type);
  }
  void SetHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

// CpuFirst: the CPU pool's reserved share, ahead of the rest of its queue.
enum class Lane { Io, Worker, Write, Bulk, Cpu, CpuFirst };

using Handler = std::function<void(const Request&, Response&)>;

// The answer of a request whose handler returned before it was ready (a write answered from the
// store's writer once it committed). Exactly one Send or Resume, from any thread; the request
// stays readable until then. A completion dropped unsent answers 500. Sent from a lane's own
// thread (as every answer of a lane's handler is), the answer goes out on the socket from there;
// from any other thread (a store's writer) it is handed to a thread of the request's lane (the
// I/O thread for the I/O lane), or, once that lane takes no more work (the front stopping), sent
// from the calling thread without waiting, so a stop loses none.
class Completion {
 public:
  virtual ~Completion() = default;
  virtual void Send(Response res) = 0;
  // Runs `rest` on the request's lane (a handler thread, which may wait on the store), then sends
  // what it filled in; a 503 when the lane no longer takes work.
  virtual void Resume(Handler rest) = 0;
};
using AsyncHandler = std::function<void(const Request&, std::shared_ptr<Completion>)>;

struct Route {
  std::string method;
  std::string path;  // exact, or with prefix set the start of the path
  bool prefix = false;
  Handler handler;
  // Instead of `handler`, when set: answers through the completion, now or later.
  AsyncHandler async_handler;
  // Where the handler runs; Worker when unset.
  std::function<Lane(const Request&)> lane;
  // The answer when the lane's queue is full; a bare 503 when unset.
  Handler busy;
};

struct Limits {
  int io_threads = 2;
  int worker_threads = 8;
  int write_threads = 32;  // a group commit takes as many writes as wait: more threads, bigger batches
  // Apart from the write lane's: a stall of the bulk writes' own store takes none of those.
  int bulk_threads = 16;
  std::size_t bulk_queue = 256;   // bulk tasks waiting beyond the running ones
  int cpu_threads = 2;
  std::size_t cpu_queue = 32;      // CPU tasks waiting beyond the running ones
  std::size_t max_connections = 10000;
  std::size_t max_header_bytes = 16 * 1024;
  std::size_t max_body_bytes = 1024 * 1024;
  // Every body being read or handled, together: a request whose body does not fit beside the
  // others hears 503 before its body is read. A body is counted at its declared length, a
  // chunked one at max_body_bytes.
  std::size_t max_bodies_bytes = 256 * 1024 * 1024;
  std::int64_t header_timeout_ms = 10000;  // from the first byte of a request to its last header
  std::int64_t body_timeout_ms = 30000;    // the whole body
  std::int64_t idle_timeout_ms = 60000;    // a kept-alive connection waiting for its next request
  std::int64_t write_timeout_ms = 30000;
  std::int64_t shutdown_grace_ms = 10000;  // for requests in flight when the front stops
};

// Fills an error answer the front makes itself (400, 404, 413, 415, 431, 503). The request may
// be partial: only what was read before the failure.
using ErrorFiller = std::function<void(const Request&, int status, Response&)>;

// Runs on the I/O thread for every routed request before it takes a place on a lane; false when
// it answered the request itself (a rate limit), which then takes no place at all.
using Admission = std::function<bool(const Request&, Response&)>;

class Front {
 public:
  explicit Front(Limits limits);
  ~Front();
  Front(const Front&) = delete;
  Front& operator=(const Front&) = delete;

  // Before Start. Exact routes win over prefix routes; among prefixes the longest wins.
  void Add(Route route);
  void Get(std::string path, Handler h, Lane lane = Lane::Worker);
  void Post(std::string path, Handler h, Lane lane = Lane::Worker);
  void SetErrorFiller(ErrorFiller f);
  void SetAdmission(Admission a);

  // Binds (port 0: any free port) and starts the threads; the bound port, or 0 on failure.
  int Start(const std::string& host, int port);
  // Stops accepting, closes idle connections, lets requests in flight finish (within the
  // grace), then joins every thread. Idempotent.
  void Stop();

  const Limits& limits() const;
  std::size_t open_connections() const;
  // Bytes of the bodies being read or handled now.
  std::size_t body_bytes_in_flight() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Decodes %XX and '+' of a query or form value.
std::string UrlDecode(std::string_view s);

// The token of an "Authorization: Bearer <token>" header (scheme case-insensitive, blanks around
// the token dropped); empty when there is none.
std::string BearerToken(const Request& req);

}  // namespace orv::server::http
