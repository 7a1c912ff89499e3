#pragma once
// The reward bands the server ships for a mode (assets/server/events.json), which a mode's shipped
// preview must equal: the table shown before the server's bands are cached is what it pays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/events/events_config.h"

namespace orv::events::testing {

inline std::vector<RankBand> ShippedServerBands(EventModeId mode) {
  std::string error;
  const auto config = LoadEventsConfig(std::string(ORV_SOURCE_DIR) + "/assets/server/events.json", &error);
  EXPECT_TRUE(config.has_value()) << error;
  return config ? config->Of(mode).bands : std::vector<RankBand>{};
}

inline void ExpectSameBands(const std::vector<RankBand>& shown, const std::vector<RankBand>& paid) {
  ASSERT_FALSE(paid.empty());
  ASSERT_EQ(shown.size(), paid.size());
  for (std::size_t i = 0; i < paid.size(); ++i) {
    SCOPED_TRACE(paid[i].id);
    EXPECT_EQ(shown[i].id, paid[i].id);
    EXPECT_EQ(shown[i].rank, paid[i].rank);
    EXPECT_FLOAT_EQ(shown[i].to_percent, paid[i].to_percent);
    EXPECT_EQ(shown[i].rewards, paid[i].rewards);
  }
}

}  // namespace orv::events::testing
