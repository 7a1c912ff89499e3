#include "engine/platform/json_record.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>
#include <utility>

namespace orv {

namespace {

static_assert(JSON_DIAGNOSTICS == 0, "the builder does not keep the parent links diagnostics need");

using Members = Json::object_t::Container;

// Below this many members a pairwise look for a repeated key costs less than sorting them.
constexpr std::size_t kPairwiseKeys = 16;

// Resolves repeated keys as the library's own reader does (it looks each key up as it reads):
// the member stands where its key first appeared and holds the value read last.
void MergeRepeatedKeys(Members& members) {
  const std::size_t n = members.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return members[a].first < members[b].first; });
  // value_from[i]: which member's value the member at i takes; n drops it.
  std::vector<std::size_t> value_from(n, n);
  for (std::size_t g = 0; g < n;) {
    std::size_t end = g + 1;
    while (end < n && members[order[end]].first == members[order[g]].first) ++end;
    value_from[order[g]] = order[end - 1];
    g = end;
  }
  Members merged;
  merged.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (value_from[i] != n) merged.emplace_back(members[i].first, std::move(members[value_from[i]].second));
  members = std::move(merged);
}

// Builds the value from the reader's events. Members are appended as they come, where the
// library's own builder looks every key up in the members before it (quadratic in an object's
// size); repeated keys are found once per object, when it closes.
class Builder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return Add(nullptr); }
  bool boolean(bool v) { return Add(v); }
  bool number_integer(number_integer_t v) { return Add(v); }
  bool number_unsigned(number_unsigned_t v) { return Add(v); }
  bool number_float(number_float_t v, const string_t& /*text*/) { return Add(v); }
  // Copied, not moved: the reader's buffer keeps its room for the next string.
  bool string(string_t& v) { return Add(std::as_const(v)); }
  bool binary(binary_t& v) { return Add(std::move(v)); }

  bool start_object(std::size_t /*count*/) { return Open(Json::value_t::object); }
  bool key(string_t& k) {
    open_.back().key = k;
    return true;
  }
  bool end_object() {
    Json value = Close();
    auto& members = static_cast<Members&>(value.get_ref<Json::object_t&>());
    if (members.size() > 1) {
      keys_.clear();
      for (const auto& [k, v] : members) keys_.emplace_back(k);
      if (HasRepeatedKey(keys_)) MergeRepeatedKeys(members);
    }
    return Add(std::move(value));
  }
  bool start_array(std::size_t /*count*/) { return Open(Json::value_t::array); }
  bool end_array() { return Add(Close()); }

  template <typename Exception>
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Exception& /*error*/) {
    return false;
  }

  Json Take() { return std::move(root_); }

 private:
  struct Building {
    Json value;
    string_t key;  // an object's member waiting for its value
  };

  bool Open(Json::value_t kind) {
    if (open_.size() >= kMaxJsonDepth) return false;
    open_.push_back({Json(kind), {}});
    return true;
  }
  Json Close() {
    Json value = std::move(open_.back().value);
    open_.pop_back();
    return value;
  }
  // The value is built in its place, as the library's builder does.
  template <typename V>
  bool Add(V&& v) {
    if (open_.empty()) {
      root_ = Json(std::forward<V>(v));
      return true;
    }
    Building& top = open_.back();
    if (top.value.is_array()) {
      top.value.get_ref<Json::array_t&>().emplace_back(std::forward<V>(v));
    } else {
      static_cast<Members&>(top.value.get_ref<Json::object_t&>()).emplace_back(std::move(top.key), std::forward<V>(v));
    }
    return true;
  }

  Json root_;
  std::vector<Building> open_;
  std::vector<std::string_view> keys_;
};

}  // namespace

void detail::MemberwiseState::Note(std::string why) {
  ++count;
  if (faults.size() >= kMaxKept) return;
  std::string member;
  for (const Step& step : path) {
    if (step.is_index) {
      member += "[" + std::to_string(step.index) + "]";
    } else {
      if (!member.empty()) member += '.';
      member += step.name;
    }
  }
  faults.push_back({std::move(member), std::move(why)});
}

std::string detail::WrongType(std::string_view type_name) {
  const bool vowel = !type_name.empty() && std::string_view("aeiou").find(type_name.front()) != std::string_view::npos;
  return std::string(vowel ? "holds an " : "holds a ") + std::string(type_name);
}

bool HasRepeatedKey(std::span<std::string_view> keys) {
  if (keys.size() <= kPairwiseKeys) {
    for (std::size_t i = 1; i < keys.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (keys[i] == keys[j]) return true;
    return false;
  }
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

std::optional<Json> ParseJson(std::string_view text) {
  try {
    Builder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                         /*strict=*/true, /*ignore_comments=*/false))
      return std::nullopt;
    return builder.Take();
  } catch (...) {
    // Running out of memory is "no record" too.
    return std::nullopt;
  }
}

std::optional<std::string> ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

}  // namespace orv
