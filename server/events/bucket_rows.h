#pragma once
// A bucket's rows as last read (members best first, and their seats where the mode has them), so
// the board answers of one bucket read its rows once between the writes to it.
//
// Rows are served only while younger than their lifetime and no write to that bucket in this
// process came after their read: the engine calls Touch after each join and each stored report.
// A write by another process (another server on the same PostgreSQL), an account deleted or a
// name changed is seen once the lifetime has passed. The caller's own row is always its own
// fresh read (Fresh): a player sees their own report at once, whichever process took it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "server/events/event_store.h"

namespace orv::server {

class BucketRows {
 public:
  struct Rows {
    std::vector<EventMember> members;
    std::vector<std::optional<EventSeat>> seats;  // beside members; empty when read without seats
    bool with_seats = false;
  };
  using Shared = std::shared_ptr<const Rows>;

  // `lifetime_ms` 0 keeps nothing. `capacity`: buckets at most.
  BucketRows(std::int64_t lifetime_ms, std::size_t capacity);

  // Taken before the store is read; Put keeps nothing read before a Touch that came since.
  std::uint64_t Ticket(std::int64_t bucket_id);
  Shared Find(std::int64_t bucket_id, bool with_seats, std::int64_t now_ms);
  void Put(std::int64_t bucket_id, std::uint64_t ticket, std::int64_t now_ms, Shared rows);
  void Touch(std::int64_t bucket_id);

  // `rows` with `own` (the caller's row as just read) in place of its kept row when `own` is newer
  // (a later stored report), moved to the rank its best takes; else `rows` itself.
  static Shared Fresh(Shared rows, const EventMember& own);
  // The bucket's order (as the store's query sorts it): scored first, the higher best, then the
  // earlier best, the earlier join, the uid.
  static bool Ahead(const EventMember& a, const EventMember& b);

 private:
  struct Entry {
    std::uint64_t generation = 0;  // a new one at every Touch
    std::int64_t read_ms = 0;
    Shared rows;
  };

  const std::int64_t lifetime_ms_;
  const std::size_t capacity_;
  std::mutex mu_;
  std::uint64_t next_generation_ = 0;
  std::unordered_map<std::int64_t, Entry> entries_;
};

}  // namespace orv::server
