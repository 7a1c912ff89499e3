// The JSON reader every outside text goes through gives exactly what the library's own reader
// gives (the same value, members in the same order, a repeated key resolved alike), or both
// refuse the text; the one difference is that it refuses nesting past its bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/json_record.h"
#include "fuzz/fuzz_check.h"

namespace {

std::string Dump(const orv::Json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Levels of containers, counted without recursion: the library's value may be deeper than any
// stack allows.
std::size_t Depth(const orv::Json& root) {
  std::size_t deepest = 0;
  std::vector<std::pair<const orv::Json*, std::size_t>> open{{&root, 0}};
  while (!open.empty()) {
    const auto [j, depth] = open.back();
    open.pop_back();
    if (!j->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& child : *j) open.emplace_back(&child, depth + 1);
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto got = orv::ParseJson(text);
  const orv::Json want = orv::Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (want.is_discarded()) {
    ORV_FUZZ_CHECK(!got.has_value());
    return 0;
  }
  if (Depth(want) > orv::kMaxJsonDepth) {
    ORV_FUZZ_CHECK(!got.has_value());
    return 0;
  }
  ORV_FUZZ_CHECK(got.has_value());
  // Equality of ordered objects ignores nothing; the dump shows order and number kinds as well.
  ORV_FUZZ_CHECK(*got == want && Dump(*got) == Dump(want));
  return 0;
}
