#include "server/events/bucket_rows.h"

#include <algorithm>
#include <numeric>

namespace orv::server {

BucketRows::BucketRows(std::int64_t lifetime_ms, std::size_t capacity)
    : lifetime_ms_(lifetime_ms), capacity_(std::max<std::size_t>(1, capacity)) {}

std::uint64_t BucketRows::Ticket(std::int64_t bucket_id) {
  std::lock_guard lock(mu_);
  auto it = entries_.find(bucket_id);
  if (it != entries_.end()) return it->second.generation;
  if (entries_.size() >= capacity_) {
    // Buckets nobody read lately go first; a ticket of a dropped entry never matches again,
    // since generations are never given twice.
    std::erase_if(entries_, [](const auto& e) { return !e.second.rows; });
    if (entries_.size() >= capacity_) entries_.clear();
  }
  return entries_.emplace(bucket_id, Entry{++next_generation_, 0, nullptr}).first->second.generation;
}

BucketRows::Shared BucketRows::Find(std::int64_t bucket_id, bool with_seats, std::int64_t now_ms) {
  if (lifetime_ms_ <= 0) return nullptr;
  std::lock_guard lock(mu_);
  const auto it = entries_.find(bucket_id);
  if (it == entries_.end() || !it->second.rows) return nullptr;
  Entry& e = it->second;
  // A clock stepped back counts as expired too.
  if (now_ms < e.read_ms || now_ms - e.read_ms >= lifetime_ms_) {
    e.rows.reset();
    return nullptr;
  }
  if (with_seats && !e.rows->with_seats) return nullptr;
  return e.rows;
}

void BucketRows::Put(std::int64_t bucket_id, std::uint64_t ticket, std::int64_t now_ms, Shared rows) {
  if (lifetime_ms_ <= 0 || !rows) return;
  std::lock_guard lock(mu_);
  const auto it = entries_.find(bucket_id);
  // Checked under the lock: a Touch since the ticket was taken gave the entry a new generation.
  if (it == entries_.end() || it->second.generation != ticket) return;
  it->second.read_ms = now_ms;
  it->second.rows = std::move(rows);
}

void BucketRows::Touch(std::int64_t bucket_id) {
  std::lock_guard lock(mu_);
  const auto it = entries_.find(bucket_id);
  if (it == entries_.end()) return;
  it->second.generation = ++next_generation_;
  it->second.rows.reset();
}

bool BucketRows::Ahead(const EventMember& a, const EventMember& b) {
  const bool a_scored = a.best.sm > 0, b_scored = b.best.sm > 0;
  if (a_scored != b_scored) return a_scored;
  if (a.best.se != b.best.se) return a.best.se > b.best.se;
  if (a.best.sm != b.best.sm) return a.best.sm > b.best.sm;
  if (a.best_ms != b.best_ms) return a.best_ms < b.best_ms;
  if (a.joined_ms != b.joined_ms) return a.joined_ms < b.joined_ms;
  return a.uid < b.uid;
}

BucketRows::Shared BucketRows::Fresh(Shared rows, const EventMember& own) {
  if (!rows) return rows;
  const auto& ms = rows->members;
  const auto at = std::find_if(ms.begin(), ms.end(), [&](const EventMember& m) { return m.uid == own.uid; });
  if (at == ms.end()) return rows;
  // Every stored report moves the last submit: a kept row that has it too is as new as `own`.
  const bool renamed = own.profile_read && (own.player_name != at->player_name || own.country_code != at->country_code);
  if (own.last_submit_ms <= at->last_submit_ms && !renamed) return rows;
  auto copy = std::make_shared<Rows>(*rows);
  EventMember& mine = copy->members[static_cast<std::size_t>(at - ms.begin())];
  if (renamed) {
    mine.player_name = own.player_name;
    mine.country_code = own.country_code;
  }
  if (own.last_submit_ms <= at->last_submit_ms) return copy;
  mine.best = own.best;
  mine.stage = own.stage;
  mine.best_ms = own.best_ms;
  mine.last_submit_ms = own.last_submit_ms;
  // Only the own row moved: sort an order of indices and lay members (and seats) out by it.
  std::vector<std::size_t> order(copy->members.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return Ahead(copy->members[x], copy->members[y]); });
  Rows sorted;
  sorted.with_seats = copy->with_seats;
  sorted.members.reserve(order.size());
  for (std::size_t k : order) sorted.members.push_back(std::move(copy->members[k]));
  if (copy->with_seats) {
    sorted.seats.reserve(order.size());
    for (std::size_t k : order) sorted.seats.push_back(std::move(copy->seats[k]));
  }
  return std::make_shared<const Rows>(std::move(sorted));
}

}  // namespace orv::server
