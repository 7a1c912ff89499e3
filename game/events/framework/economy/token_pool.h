#pragma once
// A pool of tokens that runs cost: they come back one per interval on the server clock up to a
// maximum, and ads (a few a UTC day) and purchases add beyond it. The values live in the mode's
// record (`TokenStore`); every read regenerates first, and each call says whether the record
// changed so the mode saves it.
#include <cstdint>

#include "engine/platform/json_record.h"

namespace orv::events {

struct TokenStore {
  std::int32_t Tokens = 0;
  std::int64_t Anchor = 0;  // Unix seconds the running interval started
  std::int64_t AdDay = 0;   // the UTC day the ad count is for
  std::int32_t AdCount = 0;
};
ORV_RECORD(TokenStore, Tokens, Anchor, AdDay, AdCount)

struct TokenPool {
  std::int32_t Max = 5;                 // below 1 counts as 1
  std::int64_t IntervalSeconds = 1800;  // below 1 counts as 1
  std::int32_t DailyAdLimit = 0;        // below 0 counts as 0

  std::int32_t MaxTokens() const { return Max < 1 ? 1 : Max; }
  std::int64_t Interval() const { return IntervalSeconds < 1 ? 1 : IntervalSeconds; }
  static std::int64_t Day(std::int64_t now) { return (now >= 0 ? now : now - 86399) / 86400; }

  // Whole intervals since the anchor become tokens up to the maximum; the partial interval
  // carries over, and a full pool starts counting at now. A clock that went back moves the
  // anchor to now and adds nothing; a pool at or above the maximum is left as it is.
  bool Regenerate(TokenStore& s, std::int64_t now) const;
  // 0 when full; else the rest of the running interval.
  std::int64_t SecondsToNext(TokenStore& s, std::int64_t now) const;
  // One token: the running interval goes on below the maximum; from full, it starts at the spend.
  bool TrySpend(TokenStore& s, std::int64_t now) const;
  // Not capped: bought and ad tokens may pass the maximum. Nothing for an amount below 1.
  bool Add(TokenStore& s, std::int32_t amount, std::int64_t now) const;
  // Ads left this UTC day; the count starts again at the next UTC midnight.
  std::int32_t AdsLeftToday(const TokenStore& s, std::int64_t now) const;
  // Counts one ad for today (the caller enforces the limit).
  static void CountAd(TokenStore& s, std::int64_t now);
  // Bounds a stored pool: negative counts read as 0.
  static void Normalise(TokenStore& s);
};

}  // namespace orv::events
