#pragma once
// Saved records and server messages are JSON objects whose members are the record's fields in
// declaration order. Reading starts from the record's defaults: absent members keep them, unknown
// members are ignored, a received list replaces the default list, 64-bit integers stay exact, and
// text that cannot be parsed counts as no record.
//
// A record type declares its fields once:
//
//   struct Foo { int a = 1; std::string b; std::vector<int> c; };
//   ORV_RECORD(Foo, a, b, c)
//
// and gets ToJson/FromJson (ordered members) through the functions below.
//
// Reading is strict by default (a member of the wrong type fails the whole read: server messages).
// Inside a MemberwiseRead (the stored records' loader opens one) it goes member by member: a
// member of the wrong type or outside its field's range keeps its default and is noted, the rest
// is read. In a list a value element that cannot be read keeps its place with the value's default
// (lists indexed by place stay aligned) and a record element that is no record is dropped (records
// are known by their content, not their place); a map entry that cannot be read is dropped. A
// null member or element counts as absent and is not noted.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv {

using Json = nlohmann::ordered_json;

// Objects and arrays nested deeper than this are refused by ParseJson: copying, comparing and
// writing a value recurse once per level, so outside text could otherwise overflow the stack.
// The game's own records nest a few levels.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Parses text; nullopt when it is not valid JSON or nests deeper than kMaxJsonDepth (never
// throws). The value is what Json::parse gives, in time n log n in an object's size: a repeated
// key's member stands where the key first appeared and holds the value read last.
std::optional<Json> ParseJson(std::string_view text);

// Whether any key appears twice; may reorder the keys.
bool HasRepeatedKey(std::span<std::string_view> keys);

// A content file's whole text, bytes as stored; nullopt when it cannot be opened.
std::optional<std::string> ReadTextFile(const std::string& path);

// Serialises a record compactly (no spaces), members in declaration order.
template <typename T>
std::string ToJsonText(const T& record) {
  Json j = record;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads a record from text starting from its defaults; nullopt when the text is not a JSON object
// or a member has an incompatible type.
template <typename T>
std::optional<T> FromJsonText(std::string_view text) {
  auto j = ParseJson(text);
  if (!j || !j->is_object()) return std::nullopt;
  try {
    T out{};
    from_json(*j, out);
    return out;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// One member a member-wise read could not take: where ("Gems", "Items[3].Level") and why.
struct MemberFault {
  std::string member;
  std::string why;
};

namespace detail {
struct MemberwiseState {
  struct Step {
    std::string_view name;
    std::size_t index = 0;
    bool is_index = false;  // a list's element rather than a named member
  };
  std::vector<Step> path;
  std::vector<MemberFault> faults;  // the first kMaxKept
  std::size_t count = 0;
  static constexpr std::size_t kMaxKept = 16;
  void Note(std::string why);
};
inline thread_local MemberwiseState* tls_memberwise = nullptr;
inline MemberwiseState* Memberwise() { return tls_memberwise; }

// A path step held for the duration of one member's read.
class MemberStep {
 public:
  MemberStep(MemberwiseState* s, std::string_view name) : s_(s) {
    if (s_) s_->path.push_back({name, 0, false});
  }
  MemberStep(MemberwiseState* s, std::size_t index) : s_(s) {
    if (s_) s_->path.push_back({{}, index, true});
  }
  ~MemberStep() {
    if (s_) s_->path.pop_back();
  }
  MemberStep(const MemberStep&) = delete;
  MemberStep& operator=(const MemberStep&) = delete;

 private:
  MemberwiseState* s_;
};

// "holds a string" for a value the field cannot take, by its JSON type name.
std::string WrongType(std::string_view type_name);
}  // namespace detail

// Makes the reads on this thread member-wise while it lives (nests: an inner one collects its own).
class MemberwiseRead {
 public:
  MemberwiseRead() : outer_(detail::tls_memberwise) { detail::tls_memberwise = &state_; }
  ~MemberwiseRead() { detail::tls_memberwise = outer_; }
  MemberwiseRead(const MemberwiseRead&) = delete;
  MemberwiseRead& operator=(const MemberwiseRead&) = delete;

  // The first faults met, and how many there were in all.
  const std::vector<MemberFault>& faults() const { return state_.faults; }
  std::size_t fault_count() const { return state_.count; }
  // Forgets the faults (the same scope reads another text).
  void Clear() {
    state_.faults.clear();
    state_.count = 0;
  }

 private:
  detail::MemberwiseState state_;
  detail::MemberwiseState* outer_;
};

// FromJsonText read member by member: nullopt only for text that is no JSON object. `faults`,
// when given, receives the members left at their defaults; without it, a member-wise read already
// open on this thread (the stored-record loader's) collects them.
template <typename T>
std::optional<T> FromJsonTextMemberwise(std::string_view text, std::vector<MemberFault>* faults = nullptr) {
  if (!faults && detail::Memberwise()) return FromJsonText<T>(text);
  MemberwiseRead memberwise;
  std::optional<T> out = FromJsonText<T>(text);
  if (faults) *faults = memberwise.faults();
  return out;
}

namespace detail {
template <typename T>
struct IsList : std::false_type {};
template <typename T, typename A>
struct IsList<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsTextMap : std::false_type {};
template <typename T, typename C, typename A>
struct IsTextMap<std::map<std::string, T, C, A>> : std::true_type {};
// Records declared with ORV_RECORD (and the player record) answer OrvIsRecord by lookup.
template <typename T>
concept IsRecord = requires(const T* p) { OrvIsRecord(p); };

// Whether a JSON number lies within an integral field's range (a fraction counts by its whole part).
template <typename V, typename J>
bool FitsIntegral(const J& v) {
  using Limits = std::numeric_limits<V>;
  if (v.is_number_float()) {
    const double d = v.template get<double>();
    return std::isnan(d) || (d > static_cast<double>(Limits::lowest()) - 1.0 && d < static_cast<double>(Limits::max()) + 1.0);
  }
  if (v.is_number_unsigned()) return v.template get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
  const auto i = v.template get<std::int64_t>();
  if constexpr (std::is_signed_v<V>)
    return i >= static_cast<std::int64_t>(Limits::lowest()) && i <= static_cast<std::int64_t>(Limits::max());
  else
    return i >= 0 && static_cast<std::uint64_t>(i) <= static_cast<std::uint64_t>(Limits::max());
}
}  // namespace detail

// Reads one JSON value into a field. An integer given a number outside its range (a hand-edited or
// corrupted save) is clamped to the range instead of cast, which for a floating value would be
// undefined; NaN keeps the value. Enumerations read as their underlying integer. Lists and
// text-keyed maps apply the same to their elements.
// A value of an incompatible type throws nlohmann::json::type_error.
template <typename J, typename V>
void ReadValue(const J& v, V& field) {
  if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>) {
    if (v.is_number()) {
      using Limits = std::numeric_limits<V>;
      if (detail::MemberwiseState* m = detail::Memberwise(); m && !detail::FitsIntegral<V>(v)) {
        m->Note("is out of range");
        return;
      }
      if (v.is_number_float()) {
        const double d = v.template get<double>();
        if (std::isnan(d)) return;
        if (d <= static_cast<double>(Limits::lowest())) { field = Limits::lowest(); return; }
        if (d >= static_cast<double>(Limits::max())) { field = Limits::max(); return; }
        field = static_cast<V>(d);
        return;
      }
      if (v.is_number_unsigned()) {
        const auto u = v.template get<std::uint64_t>();
        field = u > static_cast<std::uint64_t>(Limits::max()) ? Limits::max() : static_cast<V>(u);
        return;
      }
      const auto i = v.template get<std::int64_t>();
      if constexpr (std::is_signed_v<V>) {
        field = i < static_cast<std::int64_t>(Limits::lowest()) ? Limits::lowest()
                : i > static_cast<std::int64_t>(Limits::max())  ? Limits::max()
                                                                : static_cast<V>(i);
      } else {
        field = i < 0 ? V{0}
                : static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(Limits::max()) ? Limits::max()
                                                                                           : static_cast<V>(i);
      }
      return;
    }
    v.get_to(field);
  } else if constexpr (std::is_enum_v<V>) {
    // Enumerations are saved as their number; the same clamping keeps a cast of an out-of-range
    // floating value from being undefined.
    if (v.is_number()) {
      auto raw = static_cast<std::underlying_type_t<V>>(field);
      ReadValue(v, raw);
      field = static_cast<V>(raw);
      return;
    }
    v.get_to(field);
  } else if constexpr (detail::IsList<V>::value) {
    using E = typename V::value_type;
    const auto& array = v.template get_ref<const typename J::array_t&>();
    detail::MemberwiseState* m = detail::Memberwise();
    V out;
    out.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
      const auto& element = array[i];
      E value{};
      if (!m) {
        ReadValue(element, value);
      } else if (element.is_null()) {
        if constexpr (detail::IsRecord<E>) continue;
      } else {
        detail::MemberStep step(m, i);
        try {
          ReadValue(element, value);
        } catch (const std::exception&) {
          m->Note(detail::WrongType(element.type_name()));
          if constexpr (detail::IsRecord<E>) continue;
          value = E{};
        }
      }
      out.push_back(std::move(value));
    }
    field = std::move(out);
  } else if constexpr (detail::IsTextMap<V>::value) {
    const auto& object = v.template get_ref<const typename J::object_t&>();
    detail::MemberwiseState* m = detail::Memberwise();
    V out;
    for (const auto& [key, element] : object) {
      typename V::mapped_type value{};
      if (!m) {
        ReadValue(element, value);
      } else {
        if (element.is_null()) continue;
        detail::MemberStep step(m, key);
        try {
          ReadValue(element, value);
        } catch (const std::exception&) {
          m->Note(detail::WrongType(element.type_name()));
          continue;
        }
      }
      out.insert_or_assign(key, std::move(value));
    }
    field = std::move(out);
  } else {
    v.get_to(field);
  }
}

// Reads one member into a field when present; leaves the default otherwise (a null member counts
// as absent).
template <typename J, typename V>
void ReadMember(const J& j, const char* name, V& field) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  detail::MemberwiseState* m = detail::Memberwise();
  if (!m) {
    ReadValue(*it, field);
    return;
  }
  detail::MemberStep step(m, name);
  // Read into a copy: a nested value that throws halfway leaves the field's default whole.
  V read = field;
  try {
    ReadValue(*it, read);
  } catch (const std::exception&) {
    m->Note(detail::WrongType(it->type_name()));
    return;
  }
  field = std::move(read);
}

// Throws nlohmann::json::type_error unless j is an object: a nested record given as a number or a
// text fails the whole read, like any other member of the wrong type.
template <typename J>
void RequireJsonObject(const J& j) {
  (void)j.template get_ref<const typename J::object_t&>();
}

}  // namespace orv

// Applies a macro to each argument; __VA_OPT__ recursion, rescanned 256 times, so records may have
// up to 255 fields (nlohmann's own NLOHMANN_JSON_PASTE stops at 63, and some saved records have
// more).
#define ORV_PP_PARENS ()
#define ORV_PP_EXPAND(...) ORV_PP_EXPAND4(ORV_PP_EXPAND4(ORV_PP_EXPAND4(ORV_PP_EXPAND4(__VA_ARGS__))))
#define ORV_PP_EXPAND4(...) ORV_PP_EXPAND3(ORV_PP_EXPAND3(ORV_PP_EXPAND3(ORV_PP_EXPAND3(__VA_ARGS__))))
#define ORV_PP_EXPAND3(...) ORV_PP_EXPAND2(ORV_PP_EXPAND2(ORV_PP_EXPAND2(ORV_PP_EXPAND2(__VA_ARGS__))))
#define ORV_PP_EXPAND2(...) ORV_PP_EXPAND1(ORV_PP_EXPAND1(ORV_PP_EXPAND1(ORV_PP_EXPAND1(__VA_ARGS__))))
#define ORV_PP_EXPAND1(...) __VA_ARGS__
#define ORV_PP_FOR_EACH(macro, ...) __VA_OPT__(ORV_PP_EXPAND(ORV_PP_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ORV_PP_FOR_EACH_STEP(macro, first, ...) \
  macro(first) __VA_OPT__(ORV_PP_FOR_EACH_AGAIN ORV_PP_PARENS(macro, __VA_ARGS__))
#define ORV_PP_FOR_EACH_AGAIN() ORV_PP_FOR_EACH_STEP

#define ORV_JSON_TO_(field) j[#field] = r.field;
#define ORV_JSON_FROM_(field) ::orv::ReadMember(j, #field, r.field);

// Declares to_json/from_json for a record with the listed fields, in order (up to 255 fields).
// Works for both nlohmann::json and ordered_json. Place it in the record's namespace. from_json
// updates the fields present in the object and leaves the others as they are, so reading into a
// default-constructed record starts from its defaults.
#define ORV_RECORD(Type, ...)                                \
  [[maybe_unused]] constexpr bool OrvIsRecord(const Type*) { \
    return true;                                             \
  }                                                          \
  template <typename J>                                      \
  void to_json(J& j, const Type& r) {                        \
    j = J::object();                                         \
    ORV_PP_FOR_EACH(ORV_JSON_TO_, __VA_ARGS__)               \
  }                                                          \
  template <typename J>                                      \
  void from_json(const J& j, Type& r) {                      \
    ::orv::RequireJsonObject(j);                             \
    ORV_PP_FOR_EACH(ORV_JSON_FROM_, __VA_ARGS__)             \
  }
