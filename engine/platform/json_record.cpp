#include "engine/platform/json_record.h"

#include <fstream>
#include <sstream>

namespace orv {

std::optional<Json> ParseJson(std::string_view text) {
  try {
    Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::nullopt;
    return j;
  } catch (...) {
    // parse() without exceptions still allocates; running out of memory is "no record" too.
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
