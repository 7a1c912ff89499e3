#pragma once
// The parts the two reset layers' bodies share on the prestige page: the head of the card (title,
// balance pill, description, the reset button with its requirement beside it) and the card of one
// general-upgrade row. The prestige body and the supernova body differ only in texts and accent.
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/game_object.h"
#include "engine/ui/kit/kit.h"

namespace orv::progression {

class PrestigeLayerBody;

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
    ui::RectTransform *title_rect = nullptr, *balance_rect = nullptr, *description_rect = nullptr;
  };
  static Header BuildHeader(ui::kit::Parent card, const HeaderSpec& spec);
  // The card's layout component, handed the card and its head (the caller adds the rest).
  static PrestigeLayerBody* AddBody(ui::RectTransform* card, const Header& head);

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
  static constexpr float kRowButtonColumn = 208;

  // The least of a cut row a list shows to say that it goes on. The list always fills its room
  // down to the foot; where it would end within kMinPeek of a row's top (or in a gap), its rows
  // close up a little instead: the gaps down to kMinRowGap, then the rows down by kMaxRowGive
  // (what their card leaves free between the description and the effect line).
  static constexpr float kMinPeek = 30;
  static constexpr float kMinRowGap = 2;
  static constexpr float kMaxRowGive = 8;
  struct RowFit {
    float row = 0, gap = 0;
  };
  // The rows' height and gap for a list of `rows` rows (each `row` tall, `gap` between) in `room`:
  // as given when every row shows, when the cut row already shows kMinPeek, or when closing up by
  // the most allowed would still not show it.
  static RowFit FitRows(float room, int rows, float row, float gap);
};

// Lays a reset layer's body card out for its size: the head above the list when tall; when the
// card is wider than tall and too short for the tall layout's list, the head in a left column and
// the sub-tabs' band, the list and the foot in a right one, with the card's top and bottom margins
// narrower so the list shows more than one row; where the left column has the height, the foot
// moves there over the reset button and the list runs down the whole right column. Either way the list ends partway into a row when
// more follow (`FitRows`). The rows' titles share one size, the smallest that fits each, and so
// do their descriptions. Set the
// rects after building.
class PrestigeLayerBody final : public Component {
 public:
  static constexpr float kSplit = 0.46f;
  // The balance pill's width in the wide layout, beside the title or the sub-tabs.
  static constexpr float kWideBalanceWidth = 180;
  // The card's margin to the page above and below it in the wide layout.
  static constexpr float kWideCardInsetY = 16;

  Ref<ui::RectTransform> Card, Title, Balance, Description, Button, Requirement, List, Foot, Empty;
  // The page's sub-tabs (a sibling of the card, which the page insets by `CardInset`): placed by
  // one of the bodies only; when wide they take the title's place in the left column (they name
  // the layer already), which leaves the right column to the list.
  Ref<ui::RectTransform> Tabs;
  float CardInset = 0;
  // Where the list starts in the tall layout, with and without the sub-tabs shown above it.
  float ListTopWithTabs = 0, ListTopAlone = 0;
  bool TabsShown = true;

  bool Wide() const { return wide_; }
  // The list's rows now (its content's active children).
  int RowCount() const;
  // Lays out now when the size or the tabs changed; true when the wide layout is in use.
  bool Apply();
  // Sets the rows' titles (their child "Name") to one size, and their descriptions to another,
  // when a text or its width changed.
  void ShareTitleSize();
  // The largest size (at most `hi`) at which each label's text stands on one line in its width;
  // 0 when one of them needs less than `lo`.
  static float OneLineSize(const std::vector<ui::Label*>& labels, float lo, float hi);
  // Gives the list's rows the height and gap the last layout chose.
  void ApplyRowFit();
  void Update() override {
    Apply();
    ApplyRowFit();
    ShareTitleSize();
  }

 private:
  struct Placement {
    Vec2 anchor_min, anchor_max, pivot, size_delta, position;
  };
  std::vector<Placement> tall_;  // as built, taken at the first layout
  Placement tall_card_{};
  bool has_tall_card_ = false;
  Vec2 laid_out_size_{-1, -1};
  bool laid_out_tabs_ = false;
  int laid_out_rows_ = -1;
  bool wide_ = false;
  std::size_t titles_key_ = 0;
  PrestigeLayerLayout::RowFit row_fit_{};
};

}  // namespace orv::progression
