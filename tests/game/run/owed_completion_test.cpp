// The owed completion reward as stored: values no play writes are held to the sector keys' ranges.
#include <gtest/gtest.h>

#include "game/mining/owed_completion.h"
#include "run_fixture.h"
#include "wire/save/saved_keys.h"

namespace orv::test {
namespace {

using run::OwedCompletion;

class OwedCompletionTest : public RunTest {};

TEST_F(OwedCompletionTest, StoredValuesAreHeldInRange) {
  struct Case {
    const char* stored;
    int galaxy, planet;  // planet 0: nothing owed
  };
  // Galaxy is clamped at both ends: 0 and -7 become 1, and 2147483647 becomes kMaxGalaxy. Planet
  // is clamped only from above, because zero or less means that nothing is owed; -3 is therefore
  // dropped rather than raised to 1.
  const Case cases[] = {
      {R"({"Galaxy":3,"Planet":4,"FirstClear":true})", 3, 4},
      {R"({"Galaxy":0,"Planet":4,"FirstClear":true})", 1, 4},
      {R"({"Galaxy":-7,"Planet":4,"FirstClear":true})", 1, 4},
      {R"({"Galaxy":2147483647,"Planet":4,"FirstClear":true})", SavedBounds::kMaxGalaxy, 4},
      {R"({"Galaxy":2,"Planet":2147483647,"FirstClear":true})", 2, SavedBounds::kMaxSector},
      {R"({"Galaxy":2,"Planet":0,"FirstClear":true})", 0, 0},
      {R"({"Galaxy":2,"Planet":-3,"FirstClear":true})", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Written as raw text into the store, so Pending has to parse and bound it as it would a real
    // save.
    store_->SetString(OwedCompletion::kKey, c.stored);
    const auto owed = OwedCompletion::Pending();
    if (c.planet == 0) {
      EXPECT_FALSE(owed.has_value());
      // With nothing owed there is no reward to compare; the row's galaxy is only a filler.
      continue;
    }
    ASSERT_TRUE(owed.has_value());
    EXPECT_EQ(owed->Galaxy, c.galaxy);
    EXPECT_EQ(owed->Planet, c.planet);
  }
}

}  // namespace
}  // namespace orv::test
