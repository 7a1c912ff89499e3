/*
 * Keeps the scenarios in one map ordered by name, which Add fills and Find and All read. The
 * pointers handed out lead into map nodes, so later additions do not invalidate them.
 */
#include "game/core/scenario.h"

#include <algorithm>
#include <map>

#include "engine/platform/log.h"

namespace orv {

namespace {
// Built on first use: registrations run during static initialisation, in any order.
std::map<std::string, Scenario, std::less<>>& Registry() {
  // Never deleted, so the registry also stays usable while static objects are destroyed.
  static auto* r = new std::map<std::string, Scenario, std::less<>>();
  return *r;
}
}  // namespace

bool Scenarios::ValidName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '-') return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

bool Scenarios::Add(Scenario scenario) {
  if (!ValidName(scenario.name) || !scenario.run) {
    log::Error("Scenarios", "refused scenario \"" + scenario.name + "\": bad name or no body");
    return false;
  }
  // A taken name leaves the first registration in place, and it then points to that earlier entry.
  auto [it, added] = Registry().try_emplace(scenario.name, std::move(scenario));
  if (!added) log::Error("Scenarios", "scenario \"" + it->first + "\" is registered twice");
  return added;
}

const Scenario* Scenarios::Find(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}

std::vector<const Scenario*> Scenarios::All() {
  std::vector<const Scenario*> out;
  for (const auto& [name, s] : Registry()) out.push_back(&s);
  return out;
}

}  // namespace orv
