// JSON records: a record with every kind of field the saved records use is read from the input.
// Reading never throws; a record that was read writes text that reads back to the same record
// and writes the same text again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/bignum.h"
#include "engine/platform/json_record.h"
#include "fuzz/fuzz_check.h"

namespace fuzzrec {

enum class Kind { None = 0, Some = 2, Many = 9 };

struct Inner {
  int a = 1;
  std::string s = "x";
  friend bool operator==(const Inner&, const Inner&) = default;
};
ORV_RECORD(Inner, a, s)

struct Every {
  bool flag = true;
  int count = 5;
  std::int32_t level = -3;
  std::int64_t big = 1234567890123LL;
  std::uint8_t small = 7;
  std::uint32_t mask = 0xFFu;
  std::uint64_t huge = 18446744073709551615ull;
  std::size_t length = 2;
  float ratio = 0.25f;
  double precise = 0.1;
  std::string name = "def";
  Kind kind = Kind::Some;
  orv::BigDouble credits = orv::BigDouble(1500.0);
  std::vector<std::int32_t> ints{1, 2, 3};
  std::vector<std::uint32_t> ids;
  std::vector<float> weights{0.5f};
  std::vector<double> values;
  std::vector<std::string> tags{"a"};
  Inner inner;
  std::vector<Inner> inners;
  std::map<std::string, int> counters;
  friend bool operator==(const Every&, const Every&) = default;
};
ORV_RECORD(Every, flag, count, level, big, small, mask, huge, length, ratio, precise, name, kind, credits, ints, ids,
           weights, values, tags, inner, inners, counters)

}  // namespace fuzzrec

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)orv::ParseJson(text);
  const auto first = orv::FromJsonText<fuzzrec::Every>(text);
  if (!first) return 0;
  // A float given a number beyond its range reads as infinity, which JSON writes as null; the
  // records that hold floats check them for finiteness where they use them.
  bool finite = std::isfinite(first->ratio);
  for (float w : first->weights) finite = finite && std::isfinite(w);
  if (!finite) return 0;
  const std::string written = orv::ToJsonText(*first);
  const auto second = orv::FromJsonText<fuzzrec::Every>(written);
  ORV_FUZZ_CHECK(second.has_value());
  ORV_FUZZ_CHECK(*second == *first);
  ORV_FUZZ_CHECK(orv::ToJsonText(*second) == written);
  return 0;
}
