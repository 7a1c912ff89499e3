#include "game/events/framework/config_file.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/platform/log.h"

namespace orv::events::config_detail {
namespace {

struct Step {
  std::string key;      // a member, or
  std::size_t index{};  // an element when key is empty
  bool element = false;
};

// The value `leaf` alone at `path`: each object holds only the member on the way, each list only
// the element on the way (its place in the list does not change how it reads).
Json AtPath(const std::vector<Step>& path, Json leaf) {
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    Json outer = it->element ? Json::array() : Json::object();
    if (it->element) outer.push_back(std::move(leaf));
    else outer[it->key] = std::move(leaf);
    leaf = std::move(outer);
  }
  return leaf;
}

std::string PathText(const std::vector<Step>& path) {
  std::string out;
  for (const Step& s : path) {
    if (s.element) out += "[" + std::to_string(s.index) + "]";
    else out += (out.empty() ? "" : ".") + s.key;
  }
  return out;
}

}  // namespace

std::string WrongMember(const Json& j, const std::function<bool(const Json&)>& fails) {
  std::vector<Step> path;
  const Json* at = &j;
  // Down one level at a time while one member (or element) fails alone, and only into a value
  // of the right kind (an empty one in its place reads); parsing bounded the depth.
  for (bool deeper = true; deeper;) {
    deeper = false;
    if (!path.empty() && (at->is_object() || at->is_array()) &&
        fails(AtPath(path, at->is_object() ? Json::object() : Json::array())))
      break;
    if (at->is_object()) {
      for (const auto& [key, value] : at->items()) {
        path.push_back({key, 0, false});
        if (fails(AtPath(path, value))) {
          at = &value;
          deeper = true;
          break;
        }
        path.pop_back();
      }
    } else if (at->is_array()) {
      for (std::size_t i = 0; i < at->size(); ++i) {
        path.push_back({{}, i, true});
        if (fails(AtPath(path, (*at)[i]))) {
          at = &(*at)[i];
          deeper = true;
          break;
        }
        path.pop_back();
      }
    }
  }
  return PathText(path);
}

std::optional<Json> ParseConfigObject(std::string_view text, std::string& why) {
  if (text.size() > kMaxConfigTextBytes) {
    why = "it is longer than " + std::to_string(kMaxConfigTextBytes) + " bytes";
    return std::nullopt;
  }
  auto j = ParseJson(text);
  if (!j) {
    why = "it is not JSON";
    return std::nullopt;
  }
  if (!j->is_object()) {
    why = "it is not a JSON object";
    return std::nullopt;
  }
  return j;
}

std::optional<std::string> ReadConfigFile(const std::string& path, std::string& why, bool& absent) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    absent = !std::filesystem::exists(path, ec);
    why = absent ? "there is no such file" : "it cannot be opened";
    return std::nullopt;
  }
  if (size > kMaxConfigTextBytes) {
    why = "it is longer than " + std::to_string(kMaxConfigTextBytes) + " bytes";
    return std::nullopt;
  }
  auto text = ReadTextFile(path);
  if (!text) why = "it cannot be opened";
  return text;
}

void LogRefused(std::string_view owner, std::string_view what, const std::string& path, const std::string& why,
                bool absent) {
  std::string line(what);
  line += absent ? " is not at " + path : " at " + path + " cannot be read (" + why + ")";
  log::Warn(owner, line + "; the built-in one applies.");
}

}  // namespace orv::events::config_detail
