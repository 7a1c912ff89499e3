#include "server/auth/user_cache.h"

#include <algorithm>
#include <functional>

namespace orv::server {

UserCache::UserCache(std::int64_t lifetime_ms, std::size_t capacity)
    : lifetime_ms_(lifetime_ms), shard_capacity_(std::max<std::size_t>(1, capacity / kShards)) {}

UserCache::Shard& UserCache::ShardOf(const std::string& uid) {
  return shards_[std::hash<std::string>{}(uid) % kShards];
}

std::optional<UserRecord> UserCache::Find(const std::string& uid, std::int64_t now_ms) {
  if (lifetime_ms_ <= 0) return std::nullopt;
  Shard& s = ShardOf(uid);
  std::lock_guard lock(s.mu);
  const auto it = s.entries.find(uid);
  if (it == s.entries.end()) return std::nullopt;
  // A clock stepped back counts as expired too.
  if (now_ms < it->second.read_ms || now_ms - it->second.read_ms >= lifetime_ms_) {
    s.entries.erase(it);
    return std::nullopt;
  }
  return it->second.user;
}

void UserCache::Put(const UserRecord& user, std::uint64_t ticket, std::int64_t now_ms) {
  if (lifetime_ms_ <= 0) return;
  Shard& s = ShardOf(user.uid);
  std::lock_guard lock(s.mu);
  // Checked under the shard's lock: a Forget either came before (the record may be older than the
  // change: dropped) or erases what is put here after it.
  if (forgets_.load(std::memory_order_acquire) != ticket) return;
  if (s.entries.size() >= shard_capacity_ && !s.entries.contains(user.uid)) {
    std::erase_if(s.entries, [&](const auto& e) { return now_ms - e.second.read_ms >= lifetime_ms_; });
    if (s.entries.size() >= shard_capacity_) s.entries.clear();
  }
  s.entries.insert_or_assign(user.uid, Entry{user, now_ms});
}

void UserCache::Forget(const std::string& uid) {
  Shard& s = ShardOf(uid);
  std::lock_guard lock(s.mu);
  forgets_.fetch_add(1, std::memory_order_acq_rel);
  s.entries.erase(uid);
}

}  // namespace orv::server
