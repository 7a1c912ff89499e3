#pragma once
// The accounts of recent bearer calls, so a caller's burst of calls reads its account once.
//
// An entry is served only while it is younger than its lifetime and no change of that account in
// this process came after its read: the paths that disable, delete or link an account call Forget
// before they answer, so such an account is refused here at once. A change made by another
// process (the admin command, another server on the same PostgreSQL) is seen once the entry's
// lifetime has passed.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/auth/account_store.h"

namespace orv::server {

class UserCache {
 public:
  // `lifetime_ms` 0 keeps nothing. `capacity`: entries at most, over all shards.
  UserCache(std::int64_t lifetime_ms, std::size_t capacity);

  // Taken before the store is read; Put drops a record read before a Forget that came since.
  std::uint64_t Ticket() const { return forgets_.load(std::memory_order_acquire); }
  std::optional<UserRecord> Find(const std::string& uid, std::int64_t now_ms);
  void Put(const UserRecord& user, std::uint64_t ticket, std::int64_t now_ms);
  void Forget(const std::string& uid);

 private:
  struct Entry {
    UserRecord user;
    std::int64_t read_ms = 0;
  };
  struct Shard {
    std::mutex mu;
    std::unordered_map<std::string, Entry> entries;
  };
  static constexpr std::size_t kShards = 16;
  Shard& ShardOf(const std::string& uid);

  const std::int64_t lifetime_ms_;
  const std::size_t shard_capacity_;
  std::atomic<std::uint64_t> forgets_{0};
  std::array<Shard, kShards> shards_;
};

}  // namespace orv::server
