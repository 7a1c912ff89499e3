#pragma once
// One line of an event popup's value table: its header and its value, both final texts.
#include <string>

namespace orv::events {

struct InfoRow {
  std::string header, value;
  friend bool operator==(const InfoRow&, const InfoRow&) = default;
};

}  // namespace orv::events
