// The drones' shelf of the Shop tab's page: the drone-mining tools, bought with gems once the
// drones are revealed, between the boosters and the gem packs.
#include <memory>
#include <utility>
#include <vector>

#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/analytics/analytics_ids.h"
#include "game/drones/drone_system.h"
#include "game/localization/localization.h"
#include "game/monetisation/store_shop.h"
#include "game/monetisation/views/store_shelves.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/state/player_data.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/disabled_button_tap.h"

namespace orv::drones {
namespace {

namespace kit = ui::kit;
using monetisation::StoreShelfParts;

// The constructor builds the widgets, Init connects the presses, and Refresh decides visibility
// and fills in the numbers. The cost and owned captions are built blank and stay so until a
// Refresh runs with the drones revealed.
class MiningToolsShelf final : public monetisation::StoreShelfView {
 public:
  // The widgets of one tool card that change after building. Each reference is tested before use,
  // so a missing widget skips its own update and leaves the rest of the card working.
  struct ToolView {
    DroneMiningToolType tool;
    Ref<ui::Button> Button;
    Ref<ui::Label> CostText, OwnedText;
  };

  explicit MiningToolsShelf(const StoreShelfParts& parts) {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    kit::GroupElement tools = kit::Column(parts.parent, sp.s).Name("MiningTools");
    tools.ControlSize(true, true).Expand(true, false).FitContent(false, true);
    // The root is the whole column, ribbon and description included, so switching it off hides the
    // entire shelf.
    root_ = tools.object();
    parts.ribbon(tools, "UI.Store.MiningToolsRibbon");
    kit::LabelElement tdesc = kit::Label(tools, "", kit::TextStyle::Small).Name("MiningToolsDescription");
    tdesc.Preferred(-1, 40).Align(ui::HAlign::Left).Color(pal.text_muted);
    if (ui::Label* l = tdesc.label()) Loc::Set(*l, "UI.Store.MiningToolsDescription");
    kit::GroupElement row = kit::Row(tools, sp.s).Name("Tools");
    row.Preferred(-1, 224).ControlSize(true, true).Expand(true, true);
    // Each tool is paired with its name's text key. A further pair here is enough to get a card,
    // since the press wiring and the refresh both walk tools_.
    for (auto [tool, key] : {std::pair{DroneMiningToolType::DrillMissile, "Content.Tool.DrillMissile"},
                             std::pair{DroneMiningToolType::NovaBeam, "Content.Tool.NovaBeam"}}) {
      kit::ImageElement card = kit::Card(row, "Tool");
      kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
      name.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.s, 48).Pos(0, -sp.s).Align(ui::HAlign::Center).Color(pal.action);
      if (ui::Label* l = name.label()) Loc::Set(*l, key);
      kit::LabelElement owned = kit::Label(card, "", kit::TextStyle::Small).Name("Owned");
      owned.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.s, 40).Pos(0, -sp.s - 52).Align(ui::HAlign::Center);
      owned.Color(pal.text_muted);
      kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Buy");
      buy.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.s, sp.button_height).Pos(0, sp.s);
      // The buy button is built without text: its caption is kept as CostText, and RefreshTools
      // writes the price there.
      tools_.push_back({tool, buy.button(), buy.caption(), owned.label()});
    }
  }

  void Init() override {
    for (ToolView& t : tools_) {
      if (!t.Button) continue;
      const DroneMiningToolType tool = t.tool;
      kit::Rebind(t.Button->onClick, t.Button->gameObject(), [this, tool] {
        // A purchase changes the gem balance, so both cards are recomputed: the other tool may no
        // longer be affordable.
        if (DroneSystem::TryBuyTool(tool)) RefreshTools();
      });
      // RefreshTools disables the button when gems are short, so a press on it would do nothing.
      // This second route catches the tap and reports the shortfall, reading the price at that
      // moment.
      if (auto* tap = gameui::DisabledButtonTap::On(t.Button.get()))
        subs_.emplace_back(tap->Tapped.Connect(t.Button->gameObject(), [tool] {
          monetisation::StoreShop::ReportShortfall("mining_tool_" + AnalyticsIds::DroneTool(static_cast<std::int32_t>(tool)),
                                                   DroneSystem::GetToolGemPrice(tool));
        }));
    }
  }

  void Refresh() override {
    const bool shown = progression::OnboardingController::IsDronesFeatureRevealed();
    // The state is compared first so that an unchanged shelf is not switched again on each
    // refresh.
    if (root_ && root_->activeSelf() != shown) root_->SetActive(shown);
    if (shown) RefreshTools();
  }

 private:
  void RefreshTools() {
    for (ToolView& t : tools_) {
      const std::int32_t price = DroneSystem::GetToolGemPrice(t.tool);
      // A price below 1 (no configuration) never sells.
      const bool affordable = price >= 1 && PlayerData::Gems() >= price;
      // At a price of 50, a balance of 50 enables the button and 49 disables it. A price of 0
      // stays disabled whatever the balance.
      if (t.Button) t.Button->setInteractable(affordable);
      if (t.CostText) {
        Loc::SetText(*t.CostText, monetisation::StoreGemCost(price));
        gameui::CostTextTint::Apply(t.CostText.get(), affordable);
      }
      if (t.OwnedText) Loc::Set(*t.OwnedText, "UI.Store.MiningToolOwned", DroneSystem::GetToolCount(t.tool));
    }
  }

  Ref<GameObject> root_;
  std::vector<ToolView> tools_;
  std::vector<ScopedConnection> subs_;
};

// Constructing this constant at program start registers the shelf. The builder captures nothing
// and hands the caller ownership of a new shelf each time it runs.
const monetisation::StoreShelfRegistration kMiningTools({
    .place = monetisation::StoreShelfPlace::AfterBoosters,
    .build = [](const StoreShelfParts& parts) -> std::unique_ptr<monetisation::StoreShelfView> {
      return std::make_unique<MiningToolsShelf>(parts);
    },
});

}  // namespace
}  // namespace orv::drones
