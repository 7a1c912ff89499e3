/*
 * A name-to-builder map shared by the whole program sits behind these functions; registration
 * fills it, and instantiation looks a builder up and hands it to Instantiate.
 */
#include "engine/ui/kit/templates.h"

#include <map>

#include "engine/platform/log.h"

namespace orv::ui::kit {
namespace {

// Built on first use, so registering during static initialisation works. The transparent
// comparator lets string_view keys be looked up without building a string.
std::map<std::string, Template, std::less<>>& Registry() {
  static std::map<std::string, Template, std::less<>> r;
  return r;
}

}  // namespace

void RegisterTemplate(std::string name, Template builder) {
  auto& r = Registry();
  // Checked before the move below empties the name.
  if (r.count(name)) log::Warn("Templates", "template \"" + name + "\" registered again; the new builder replaces it");
  r[std::move(name)] = std::move(builder);
}

bool UnregisterTemplate(std::string_view name) {
  auto& r = Registry();
  auto it = r.find(name);
  if (it == r.end()) return false;
  r.erase(it);
  return true;
}

bool HasTemplate(std::string_view name) { return Registry().count(name) > 0; }

Template FindTemplate(std::string_view name) {
  auto& r = Registry();
  auto it = r.find(name);
  return it == r.end() ? Template{} : it->second;
}

GameObject* InstantiateTemplate(std::string_view name, Transform* parent) {
  // A copy, so the builder may replace or clear its own registration while it runs.
  Template t = FindTemplate(name);
  // An empty builder registered under the name also ends here, though HasTemplate reports true.
  if (!t) {
    log::Warn("Templates", "no template named \"" + std::string(name) + "\"");
    return nullptr;
  }
  return Instantiate(t, parent);
}

std::vector<std::string> TemplateNames() {
  std::vector<std::string> names;
  for (const auto& [k, v] : Registry()) names.push_back(k);
  return names;
}

void ClearTemplates() { Registry().clear(); }

}  // namespace orv::ui::kit
