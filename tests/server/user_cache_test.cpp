// The cache of bearer calls' accounts: a record read before a Forget never outlives it, entries
// expire, and the cache stays within its capacity.
#include <gtest/gtest.h>

#include "server/auth/user_cache.h"

namespace orv::server {
namespace {

UserRecord User(const std::string& uid, bool disabled = false) {
  UserRecord u;
  u.uid = uid;
  u.disabled = disabled;
  return u;
}

TEST(UserCache, ARecordReadBeforeAForgetIsNotKept) {
  UserCache cache(1000, 64);
  // The read started, then the account was disabled and forgotten, then the (enabled) record it
  // read arrives: it must not be served.
  const auto ticket = cache.Ticket();
  cache.Forget("u1");
  cache.Put(User("u1"), ticket, 0);
  EXPECT_FALSE(cache.Find("u1", 0));

  // Put before the Forget: the Forget removes it.
  cache.Put(User("u1"), cache.Ticket(), 0);
  ASSERT_TRUE(cache.Find("u1", 0));
  cache.Forget("u1");
  EXPECT_FALSE(cache.Find("u1", 0));

  // A disabled record is kept like any other.
  cache.Put(User("u2", true), cache.Ticket(), 0);
  ASSERT_TRUE(cache.Find("u2", 0));
  EXPECT_TRUE(cache.Find("u2", 0)->disabled);
}

TEST(UserCache, EntriesExpireAndAClockSteppedBackExpiresThem) {
  UserCache cache(1000, 64);
  cache.Put(User("u"), cache.Ticket(), 5000);
  EXPECT_TRUE(cache.Find("u", 5999));
  EXPECT_FALSE(cache.Find("u", 6000));
  cache.Put(User("u"), cache.Ticket(), 5000);
  EXPECT_FALSE(cache.Find("u", 4999));

  UserCache off(0, 64);
  off.Put(User("u"), off.Ticket(), 0);
  EXPECT_FALSE(off.Find("u", 0));
}

TEST(UserCache, StaysWithinItsCapacity) {
  UserCache cache(1000, 32);  // 2 a shard
  for (int i = 0; i < 1000; ++i) cache.Put(User("u" + std::to_string(i)), cache.Ticket(), 0);
  int kept = 0;
  for (int i = 0; i < 1000; ++i) kept += cache.Find("u" + std::to_string(i), 0) ? 1 : 0;
  EXPECT_LE(kept, 32);
  EXPECT_GT(kept, 0);
}

}  // namespace
}  // namespace orv::server
