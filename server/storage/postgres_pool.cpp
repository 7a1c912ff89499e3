#include "server/storage/postgres_pool.h"

#include <sys/socket.h>

#include <algorithm>

namespace orv::server {
namespace {

constexpr int kConnectTimeoutSeconds = 2;  // libpq's own deadline for making a connection

// libpq waits for a connection without limit unless told otherwise.
std::string WithConnectTimeout(const std::string& address) {
  if (address.find("connect_timeout") != std::string::npos) return address;
  const std::string param = "connect_timeout=" + std::to_string(kConnectTimeoutSeconds);
  if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0)
    return address + (address.find('?') == std::string::npos ? "?" : "&") + param;
  return address + " " + param;
}

}  // namespace

void PgSlot::Prepare(const std::string& name, const std::string& sql) {
  if (prepared.count(name)) return;
  conn->prepare(name, sql);
  prepared.insert(name);
}

void PgSlot::SynchronousCommit(bool on) {
  if (synchronous_commit == (on ? 1 : 0)) return;
  pqxx::nontransaction w(*conn);
  w.exec0(on ? "SET synchronous_commit TO ON" : "SET synchronous_commit TO OFF");
  synchronous_commit = on ? 1 : 0;
}

PgPool::PgPool(const std::string& address, int connections) : address_(WithConnectTimeout(address)) {
  slots_.resize(static_cast<std::size_t>(std::max(1, connections)));
  for (std::size_t i = 0; i < slots_.size(); ++i) idle_.push_back(i);
  watches_.resize(slots_.size());
  watcher_ = std::thread([this] { WatchLoop(); });
}

PgPool::~PgPool() {
  {
    std::lock_guard lock(watch_mu_);
    stopping_ = true;
  }
  watch_cv_.notify_all();
  watcher_.join();
}

void PgPool::ConnectFirst() {
  WithSlot([](PgSlot&) {});
}

void PgPool::CutRunning() {
  std::lock_guard lock(watch_mu_);
  for (auto& w : watches_) {
    if (w.fd < 0 || w.fired) continue;
    ::shutdown(w.fd, SHUT_RDWR);
    w.fired = true;
  }
}

void PgPool::WatchLoop() {
  std::unique_lock lock(watch_mu_);
  while (!stopping_) {
    auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    const auto now = std::chrono::steady_clock::now();
    for (auto& w : watches_) {
      if (w.fd < 0 || w.fired) continue;
      if (w.at <= now) {
        ::shutdown(w.fd, SHUT_RDWR);
        w.fired = true;
      } else {
        next = std::min(next, w.at);
      }
    }
    watch_cv_.wait_until(lock, next);
  }
}

void PgPool::Arm(std::size_t slot, int fd, std::chrono::milliseconds within) {
  bool sooner = false;
  {
    std::lock_guard lock(watch_mu_);
    watches_[slot] = Watch{fd, std::chrono::steady_clock::now() + within, false};
    // The watcher sleeps at most a second; it needs waking only for a deadline before that.
    sooner = within < std::chrono::seconds(1);
  }
  if (sooner) watch_cv_.notify_all();
}

bool PgPool::Disarm(std::size_t slot) {
  std::lock_guard lock(watch_mu_);
  const bool fired = watches_[slot].fired;
  watches_[slot] = Watch{};
  return fired;
}

std::unique_ptr<pqxx::connection> PgPool::Connect() {
  try {
    return std::make_unique<pqxx::connection>(address_);
  } catch (const pqxx::broken_connection&) {
    // Never the address: it may hold a password.
    throw StorageUnavailable("cannot connect to the PostgreSQL database");
  }
}

PgPool::Lease::Lease(PgPool& p, std::chrono::milliseconds wait) : p_(p) {
  std::unique_lock lock(p_.mu_);
  if (!p_.cv_.wait_for(lock, wait, [&] { return !p_.idle_.empty(); }))
    throw StorageUnavailable("no PostgreSQL connection came free in time");
  index_ = p_.idle_.back();
  p_.idle_.pop_back();
}

PgPool::Lease::~Lease() {
  {
    std::lock_guard lock(p_.mu_);
    p_.idle_.push_back(index_);
  }
  p_.cv_.notify_one();
}

PgSlot& PgPool::Lease::Get() {
  PgSlot& s = p_.slots_[index_];
  if (!s.conn || !s.conn->is_open()) {
    s = PgSlot{};
    s.conn = p_.Connect();
  }
  return s;
}

void PgPool::Lease::Drop() { p_.slots_[index_] = PgSlot{}; }

}  // namespace orv::server
