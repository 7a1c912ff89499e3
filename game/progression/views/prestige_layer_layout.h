#pragma once
// The parts the two reset layers' bodies share on the prestige page: the head of the card (title,
// balance pill, description, the reset button with its requirement beside it) and the card of one
// general-upgrade row. The prestige body and the supernova body differ only in texts and accent.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math_types.h"
#include "engine/ui/kit/kit.h"

namespace orv::progression {

class PrestigeLayerLayout {
 public:
  // The card from its top: title 72, description 64 and a gap, then the button row.
  static constexpr float kButtonRowTop = 16 + 72 + 64 + 8;
  static constexpr float kRowHeight = 148;

  struct HeaderSpec {
    std::string title_key, description_key, button_key;
    const char* button_name = "ResetButton";
    ui::kit::Accent accent = ui::kit::Accent::Action;
    Color balance_color;
  };
  struct Header {
    ui::Label* balance = nullptr;
    ui::Button* button = nullptr;
    ui::Label* button_text = nullptr;
    ui::Label* requirement = nullptr;
  };
  static Header BuildHeader(ui::kit::Parent card, const HeaderSpec& spec);

  struct Row {
    GameObject* object = nullptr;
    ui::Label *name = nullptr, *level = nullptr, *description = nullptr, *effect = nullptr, *cost = nullptr;
    ui::Button* button = nullptr;
  };
  // The row's card (named `name`) with its labels and buy button; the caller adds its component.
  static Row BuildUpgradeRow(const char* name, ui::kit::Accent accent, Color level_color);
  // Adds the row's component and hands it the row's labels and button.
  template <class Element>
  static Element* AddRowElement(const Row& parts) {
    auto* row = parts.object->AddComponent<Element>();
    row->NameText = parts.name;
    row->LevelText = parts.level;
    row->DescriptionText = parts.description;
    row->EffectText = parts.effect;
    row->UpgradeButton = parts.button;
    row->CostText = parts.cost;
    return row;
  }
  // The buy button's column on the right of a row.
  static constexpr float kRowButtonColumn = 252;
};

}  // namespace orv::progression
