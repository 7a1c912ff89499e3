// Bucket rows kept for board answers: rows read before a write to their bucket are never kept,
// rows expire (and a clock stepped back expires them), and the caller's own newer row takes its
// rank in what is served.
#include <gtest/gtest.h>

#include "server/events/bucket_rows.h"

namespace orv::server {
namespace {

EventMember Member(const std::string& uid, double sm, std::int64_t best_ms, std::int64_t last_submit_ms = 0) {
  EventMember m;
  m.uid = uid;
  m.best.sm = sm;
  m.best_ms = best_ms;
  m.joined_ms = 1;
  m.last_submit_ms = last_submit_ms ? last_submit_ms : best_ms;
  m.player_name = "name-" + uid;
  m.profile_read = true;
  return m;
}

BucketRows::Shared Rows(std::vector<EventMember> members, bool with_seats = false) {
  auto r = std::make_shared<BucketRows::Rows>();
  r->with_seats = with_seats;
  if (with_seats)
    for (const EventMember& m : members) {
      EventSeat s;
      s.uid = m.uid;
      s.seat = static_cast<std::int32_t>(r->seats.size());
      r->seats.push_back(s);
    }
  r->members = std::move(members);
  return r;
}

std::vector<std::string> Order(const BucketRows::Shared& rows) {
  std::vector<std::string> out;
  for (const EventMember& m : rows->members) out.push_back(m.uid);
  return out;
}

TEST(BucketRows, RowsReadBeforeAWriteToTheirBucketAreNotKept) {
  BucketRows cache(1000, 64);
  // The read started, then a report was stored in the bucket, then the older rows arrive.
  const auto ticket = cache.Ticket(7);
  cache.Touch(7);
  cache.Put(7, ticket, 0, Rows({Member("a", 1, 10)}));
  EXPECT_FALSE(cache.Find(7, false, 0));

  // Kept, then a write: gone at once; another bucket's write leaves it be.
  cache.Put(7, cache.Ticket(7), 0, Rows({Member("a", 1, 10)}));
  cache.Put(8, cache.Ticket(8), 0, Rows({Member("b", 1, 10)}));
  cache.Touch(8);
  ASSERT_TRUE(cache.Find(7, false, 0));
  cache.Touch(7);
  EXPECT_FALSE(cache.Find(7, false, 0));
}

TEST(BucketRows, RowsExpireAndTheSeatsMustHaveBeenRead) {
  BucketRows cache(1000, 64);
  cache.Put(1, cache.Ticket(1), 5000, Rows({Member("a", 1, 10)}));
  EXPECT_TRUE(cache.Find(1, false, 5999));
  // Rows read without seats do not serve a mode that needs them.
  EXPECT_FALSE(cache.Find(1, true, 5999));
  EXPECT_FALSE(cache.Find(1, false, 6000));

  cache.Put(1, cache.Ticket(1), 5000, Rows({Member("a", 1, 10)}, true));
  EXPECT_TRUE(cache.Find(1, true, 5500));
  EXPECT_FALSE(cache.Find(1, false, 4999)) << "a clock stepped back";

  BucketRows none(0, 64);
  none.Put(1, none.Ticket(1), 0, Rows({}));
  EXPECT_FALSE(none.Find(1, false, 0));
}

TEST(BucketRows, ATicketOfADroppedEntryNeverMatchesAgain) {
  BucketRows cache(1000, 2);
  const auto old = cache.Ticket(1);
  cache.Touch(1);
  // Past its capacity the cache drops its entries; the bucket's next entry has a new generation.
  cache.Ticket(2);
  cache.Ticket(3);
  cache.Ticket(1);
  cache.Put(1, old, 0, Rows({Member("a", 1, 10)}));
  EXPECT_FALSE(cache.Find(1, false, 0));
}

TEST(BucketRows, TheCallersNewerRowTakesItsRank) {
  struct Case {
    const char* what;
    EventMember own;
    std::vector<std::string> order;
    std::string name;
  };
  // Kept: a 30, b 20, c 10 (best first), c without a score below them all as d.
  const auto kept = Rows({Member("a", 30, 100), Member("b", 20, 100), Member("c", 10, 100), Member("d", 0, 0, 50)}, true);
  EventMember renamed = Member("b", 20, 100);
  renamed.player_name = "Nova";
  EventMember tie = Member("c", 30, 90, 200);  // the same best as a, reached earlier
  const Case cases[] = {
      {"a newer, higher best moves up", Member("c", 25, 200), {"a", "c", "b", "d"}, "name-c"},
      {"the same last submit: the kept row stands", Member("c", 99, 100), {"a", "b", "c", "d"}, "name-c"},
      {"an older row than kept: the kept row stands", Member("a", 1, 90, 90), {"a", "b", "c", "d"}, "name-a"},
      {"a tie goes to the earlier best", tie, {"c", "a", "b", "d"}, "name-c"},
      {"a first score leaves the unscored", Member("d", 15, 200), {"a", "b", "d", "c"}, "name-d"},
      {"a new name alone keeps the order", renamed, {"a", "b", "c", "d"}, "Nova"},
      {"not in the bucket", Member("z", 99, 900), {"a", "b", "c", "d"}, ""},
  };
  for (const Case& c : cases) {
    const auto served = BucketRows::Fresh(kept, c.own);
    EXPECT_EQ(Order(served), c.order) << c.what;
    // Seats travel with their members.
    for (std::size_t i = 0; i < served->members.size(); ++i)
      EXPECT_EQ(served->seats[i]->uid, served->members[i].uid) << c.what;
    if (c.name.empty()) continue;
    for (const EventMember& m : served->members) {
      if (m.uid == c.own.uid) {
        EXPECT_EQ(m.player_name, c.name) << c.what;
      }
    }
  }
  EXPECT_EQ(Order(kept), (std::vector<std::string>{"a", "b", "c", "d"})) << "what is kept is never changed";
}

}  // namespace
}  // namespace orv::server
