#pragma once
// Templates registered by name: each subsystem registers the builders of its screens, rows and
// pop-ups once (builders use the kit and return the root they built), and any code instantiates
// them by name. Instantiate wakes the tree after it is built and parents it, like any template.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace orv::ui::kit {

// Replaces a template of the same name (with a warning, since two subsystems clashing on a name
// is a mistake).
void RegisterTemplate(std::string name, Template builder);
bool UnregisterTemplate(std::string_view name);
bool HasTemplate(std::string_view name);
// The builder, or an empty template.
Template FindTemplate(std::string_view name);
// Builds the template under `parent`; null (with a warning) for an unknown name.
GameObject* InstantiateTemplate(std::string_view name, Transform* parent = nullptr);
// Sorted.
std::vector<std::string> TemplateNames();
void ClearTemplates();

}  // namespace orv::ui::kit
