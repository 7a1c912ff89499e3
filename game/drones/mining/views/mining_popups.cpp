/*
 * Builds and runs three popups: the auto-mine ore filter, the table of ore chances and the omnium
 * exchange. In each, Show hands the popup controller a factory from MakeTemplate, which lays out
 * the widgets and stores references to them in the component. Init connects the buttons through
 * those references, so the factory has to fill them first, and Refresh paints the current state.
 * Handlers that change a choice update the stored value and then call Refresh, so the look is
 * derived again and not patched piece by piece.
 */
#include "game/drones/mining/views/mining_popups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/format.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/kit/kit.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/drones/mining/views/mining_look.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"

namespace orv::drones {

namespace {

namespace kit = ui::kit;
const kit::Theme& Th() { return kit::Theme::Current(); }
constexpr float kWidth = 620;

// Does nothing when the label is unset or gone, so the Refresh methods can call it without
// checking.
void SetText(const Ref<ui::Label>& l, const std::string& text) {
  if (ui::Label* label = l.get()) Loc::SetText(*label, text);
}

struct Frame {
  kit::ImageElement panel;
  kit::ButtonElement close;
};

// The shared shell of the three popups: a root that fills its parent, a panel of fixed width, a
// corner close button and a title. The caller passes the height and must copy the close button
// into its component, or Init has nothing to connect.
Frame BuildFrame(GameObject* root, const char* title_key, float height) {
  const kit::Spacing& sp = Th().spacing;
  kit::Element(root).Fill(0);
  kit::ImageElement panel = kit::Panel(root, "Panel").Size(kWidth, height);
  kit::ButtonElement close = kit::CornerCloseButton(panel);
  kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
  // Anchored to both top corners, so the negative width is a margin: sp.xl + 20 on either side,
  // which keeps a long title off the corner button.
  title.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl - 40, 64).Pos(0, -sp.m).Align(ui::HAlign::Center).AutoSize();
  if (ui::Label* l = title.label()) Loc::Set(*l, title_key);
  return {panel, close};
}

}  // namespace

// ---- auto-mine ----------------------------------------------------------------------------------

std::function<GameObject*()> AutoMinePopup::MakeTemplate(std::function<void(std::int32_t)> start) {
  // The factory keeps its own copy of the start callback and reads the theme when it runs, not
  // when it is made.
  return [start] {
    const kit::Theme& th = Th();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("AutoMinePopup");
    auto* popup = root->AddComponent<AutoMinePopup>();
    popup->StartRequested = start;
    Frame f = BuildFrame(root, "Popups.AutoMine.Title", 640);
    kit::LabelElement desc = kit::Label(f.panel, "", kit::TextStyle::Small).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1});
    desc.Size(-2 * sp.l, 70).Pos(0, -(sp.m + 72)).Align(ui::HAlign::Center).Wrap().AutoSize().Color(pal.text_muted);
    if (ui::Label* l = desc.label()) Loc::Set(*l, "Popups.AutoMine.Description");
    kit::GroupElement grid = kit::Grid(f.panel, {124, 124}, {sp.s, sp.s});
    // Sized for exactly four columns and two rows with their gaps, which fits the eight toggles
    // made below. Another ore would need a larger grid and a taller panel.
    grid.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(4 * 124 + 3 * sp.s, 2 * 124 + sp.s).Pos(0, -(sp.m + 160));
    for (int i = 1; i <= 8; ++i) {
      const auto ore = static_cast<SpaceOreType>(i);
      kit::ButtonElement b = kit::Button(grid, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Toggle");
      // The button's own caption is hidden because the tile shows an icon and a separate name
      // label instead.
      if (ui::Label* c = b.caption()) c->gameObject()->SetActive(false);
      kit::ImageElement icon = kit::Image(b, MiningLook::Icon(ore), MiningLook::OreColor(ore), "Icon");
      icon.Anchor({0.5f, 0.62f}).Size(48, 48);
      kit::LabelElement name = kit::Label(b, "", kit::TextStyle::Caption).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0});
      name.Size(-8, 34).Pos(0, 8).Align(ui::HAlign::Center).Wrap(false).AutoSize().Color(pal.text);
      Loc::SetText(*name.label(), Loc::Get("Content.Ore." + OreName(ore)));
      // Replaces the text set on the line above, so Omnium's name comes from its own fixed key.
      if (ore == SpaceOreType::Omnium) Loc::SetText(*name.label(), Loc::Get("Content.Ore.Omnium"));
      kit::ImageElement mark = kit::Image(b, th.KnobSprite(), pal.success, "OnMark").Anchor({1, 1}).Size(22, 22).Pos(-14, -14);
      // The order is ore, button, icon, background, mark. Init and Refresh reach the widgets only
      // through this entry.
      popup->Toggles.push_back({ore, b.button(), icon.image(), b.object()->GetComponent<ui::Image>(), mark.object()});
    }
    kit::LabelElement lasers = kit::Label(f.panel, "", kit::TextStyle::Body).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0});
    lasers.Size(-2 * sp.l, 44).Pos(0, sp.l + sp.button_height + sp.s).Align(ui::HAlign::Center).Color(pal.action);
    kit::ButtonElement go = kit::Button(f.panel, "", kit::Accent::Gems).Name("Start");
    go.Anchor({0.5f, 0}).Pivot({0.5f, 0}).Size(320, sp.button_height).Pos(0, sp.l);
    if (ui::Label* l = go.caption()) Loc::Set(*l, "Popups.AutoMine.Start");
    popup->LasersText = lasers.label();
    popup->StartButton = go.button();
    popup->CloseButton = f.close.button();
    return root;
  };
}

// Returns false, without opening anything, when there is no popup controller.
bool AutoMinePopup::Show(std::function<void(std::int32_t)> start) {
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return false;
  popups->ShowPopup(MakeTemplate(std::move(start)), {}, false);
  return true;
}

// The stored mask is loaded before Refresh, so the toggles open as the player last left them.
void AutoMinePopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  off_mask_ = DroneMiningSave::Get().AutoMineOffMask;
  for (OreToggle& t : Toggles) {
    // Copied so that the handler holds the ore's value and not a reference into the Toggles
    // vector.
    const SpaceOreType ore = t.Ore;
    if (ui::Button* b = t.Button.get()) Listen(b->onClick, [this, ore] { Toggle(ore); });
  }
  if (ui::Button* b = StartButton.get()) Listen(b->onClick, [this] { OnStartPressed(); });
  if (ui::Button* b = CloseButton.get())
    Listen(b->onClick, [this] {
      if (auto* popups = gameui::GamePopupController::Instance()) popups->ClosePopup(this, Callback());
    });
  SetText(LasersText, Loc::Get("Popups.AutoMine.Lasers", std::to_string(DroneSystem::GetCurrentLaserCount(0)) + "/" +
                                                             std::to_string(DroneSystem::GetMaxLaserCount())));
  Refresh();
}

void AutoMinePopup::Toggle(SpaceOreType ore) {
  // Flips the ore's bit, where a set bit means off. For the ore with value 3 the bit is 8: a mask
  // of 0 becomes 8 and the ore is skipped, and a second press brings it back to 0.
  off_mask_ ^= 1 << static_cast<int>(ore);
  // The choice is kept even when the popup then closes without starting.
  DroneMiningSave::Get().AutoMineOffMask = off_mask_;
  DroneMiningSave::Save();
  Refresh();
}

// The mask and both callbacks are copied into locals, so `run` does not touch the popup and still
// works if the popup is gone when it is called. The completion callback runs before the start
// request. Without a popup controller the same steps run directly.
void AutoMinePopup::OnStartPressed() {
  const std::int32_t mask = off_mask_;
  auto start = StartRequested;
  Action done = Callback();
  auto run = [start, done, mask] {
    if (done) done();
    if (start) start(mask);
  };
  if (auto* popups = gameui::GamePopupController::Instance())
    popups->ClosePopup(this, run);
  else
    run();
}

void AutoMinePopup::Refresh() {
  const kit::Palette& pal = Th().palette;
  for (OreToggle& t : Toggles) {
    // A clear bit means on, so a mask of 0 shows every ore as enabled.
    const bool on = (off_mask_ & (1 << static_cast<int>(t.Ore))) == 0;
    if (ui::Image* bg = t.Background.get()) bg->setColor(on ? pal.action.WithAlpha(0.35f) : pal.raised);
    if (ui::Image* icon = t.Icon.get()) {
      Color c = icon->color();
      // Only the alpha changes; the ore's own colour was set by the factory and has to survive
      // repeated refreshes.
      c.a = on ? 1.0f : OffIconAlpha;
      icon->setColor(c);
    }
    if (GameObject* m = t.OnMark.get()) m->SetActive(on);
  }
}

// ---- rarity -------------------------------------------------------------------------------------

double MiningRarityPopup::Chance(std::int32_t mine_level, SpaceOreType ore) {
  // The result is a percentage from 0 to 100. Weights of 60, 30 and 10 add up to 100, so the
  // second ore gets 30. A missing config or level band, an ore that is not listed and a total of
  // zero all give 0.
  const DroneMiningConfig* c = DroneOmnium::Config();
  const MineRarityLevel* r = c ? c->GetRarityLevelForMineLevel(mine_level) : nullptr;
  double total = 0, w = 0;
  bool found = false;
  if (r)
    for (const SpaceOreWeight& e : r->OreWeights) {
      // Negative weights count as zero, so they cannot lower the total or produce a negative
      // chance.
      const double v = std::max(static_cast<double>(e.Weight), 0.0);
      total += v;
      // The first entry for the ore supplies its weight, while each entry in the list adds to the
      // total.
      if (!found && e.OreType == ore) {
        w = v;
        found = true;
      }
    }
  return total > 0 ? 100.0 * w / total : 0.0;
}

std::string MiningRarityPopup::RateText(std::int32_t mine_level, SpaceOreType ore) {
  // The percent sign comes first here, as in "%12.5", while ChanceText puts it last. Chance does
  // not exceed 100, so the text fits the buffer easily.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%%%.1f", Chance(mine_level, ore));
  return buf;
}

std::string MiningRarityPopup::ChanceText(std::int32_t mine_level, SpaceOreType ore) {
  return fmt::Format(Chance(mine_level, ore), "0.0") + "%";
}

// Finds the lowest starting level above mine_level, whatever the order of the list. With bands
// starting at 1, 10 and 25, level 4 gives 10, level 12 gives 25 and level 30 gives nothing.
std::optional<std::int32_t> MiningRarityPopup::NextRarityLevel(std::int32_t mine_level) {
  const DroneMiningConfig* c = DroneOmnium::Config();
  if (!c) return std::nullopt;
  const MineRarityLevel* now = c->GetRarityLevelForMineLevel(mine_level);
  std::optional<std::int32_t> next;
  for (const MineRarityLevel& r : c->RarityLevels)
    if (r.MinMineLevel > mine_level && &r != now && (!next || r.MinMineLevel < *next)) next = r.MinMineLevel;
  return next;
}

std::function<GameObject*()> MiningRarityPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = Th();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("MiningRarityPopup");
    auto* popup = root->AddComponent<MiningRarityPopup>();
    constexpr float kRow = 52;
    // Eight rows are the header and seven ores; 72 leaves room for the title. Adding an ore row
    // means raising this 8 and the loop's limit together.
    Frame f = BuildFrame(root, "Popups.MiningRarity.Title", 2 * sp.m + 72 + 8 * kRow + sp.l);
    // Places one table cell. x and y are measured from the panel's top left corner, with y growing
    // downward, hence the minus sign in the position.
    auto cell = [&](float x, float w, float y, kit::TextStyle style, Color colour, ui::HAlign align) {
      kit::LabelElement l = kit::Label(f.panel, "", style).Anchor({0, 1}).Pivot({0, 1}).Size(w, kRow).Pos(x, -y);
      l.Align(align).Wrap(false).AutoSize().Color(colour);
      return l.label();
    };
    // The name column is fixed at 240 and the two rate columns share what is left between the side
    // margins equally.
    const float top = sp.m + 72, x0 = sp.l, name_w = 240, col_w = (kWidth - 2 * sp.l - name_w) / 2;
    ui::Label* head = cell(x0, name_w, top, kit::TextStyle::Small, pal.text_muted, ui::HAlign::Left);
    Loc::Set(*head, "Popups.MiningRarity.OreHeader");
    popup->CurrentLvlText = cell(x0 + name_w, col_w, top, kit::TextStyle::Small, pal.credits, ui::HAlign::Center);
    popup->NextLvlText = cell(x0 + name_w + col_w, col_w, top, kit::TextStyle::Small, pal.credits, ui::HAlign::Center);
    for (int i = 1; i <= 7; ++i) {
      const float y = top + static_cast<float>(i) * kRow;
      const auto ore = static_cast<SpaceOreType>(i);
      ui::Label* name = cell(x0, name_w, y, kit::TextStyle::Body, MiningLook::OreColor(ore), ui::HAlign::Left);
      Loc::SetText(*name, Loc::Get("Content.Ore." + OreName(ore)));
      // Pushed in ore order, starting with value 1. Refresh relies on this when it turns index i
      // back into ore i + 1, so a row must not be skipped or reordered.
      popup->OreCurrentRateTexts.push_back(cell(x0 + name_w, col_w, y, kit::TextStyle::Body, pal.text, ui::HAlign::Center));
      popup->OreNextRateTexts.push_back(cell(x0 + name_w + col_w, col_w, y, kit::TextStyle::Body, pal.text, ui::HAlign::Center));
    }
    popup->CloseButton = f.close.button();
    return root;
  };
}

bool MiningRarityPopup::Show() {
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return false;
  popups->ShowPopup(MakeTemplate(), {}, false);
  return true;
}

void MiningRarityPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (ui::Button* b = CloseButton.get())
    Listen(b->onClick, [this] {
      if (auto* popups = gameui::GamePopupController::Instance()) popups->ClosePopup(this, Callback());
    });
  Refresh();
}

void MiningRarityPopup::Refresh() {
  // Without a config there are no chances to show, and the labels keep their current text.
  if (!DroneOmnium::Config()) return;
  // A saved level below 1 is shown and looked up as level 1.
  const std::int32_t level = std::max(1, DroneMiningSave::Get().MineLevel);
  // The second column is the next level that changes the chances: the level after this one often
  // shares its band and would repeat the first column. In the last band it says so.
  const std::optional<std::int32_t> next = NextRarityLevel(level);
  SetText(CurrentLvlText, Loc::Level(level));
  SetText(NextLvlText, next ? Loc::Level(*next) : Loc::Get("Common.Max"));
  for (std::size_t i = 0; i < OreCurrentRateTexts.size(); ++i) {
    const auto ore = static_cast<SpaceOreType>(i + 1);
    SetText(OreCurrentRateTexts[i], ChanceText(level, ore));
    // In the last band there is no next level, so the column shows dashes under the "max" heading.
    if (i < OreNextRateTexts.size()) SetText(OreNextRateTexts[i], next ? ChanceText(*next, ore) : std::string("-"));
  }
}

// ---- omnium exchange ----------------------------------------------------------------------------

std::int64_t OmniumExchangePopup::StepIn(const SourceTile& t) {
  // What one step costs, in gems or in the tile's ore. An ore without a configured rate gives 0,
  // as does StepOut, so such a tile reads "0:0".
  if (t.Gems) return DroneOmnium::GemsPerStep();
  const DroneMiningConfig* c = DroneOmnium::Config();
  const OmniumOreRate* r = c ? c->GetOmniumRate(t.Ore) : nullptr;
  return r ? r->ExchangeOreIn : 0;
}

std::int64_t OmniumExchangePopup::StepOut(const SourceTile& t) {
  // One step of gems always yields one omnium; the price varies through StepIn instead.
  if (t.Gems) return 1;
  const DroneMiningConfig* c = DroneOmnium::Config();
  const OmniumOreRate* r = c ? c->GetOmniumRate(t.Ore) : nullptr;
  return r ? r->ExchangeOmniumOut : 0;
}

std::int64_t OmniumExchangePopup::Held(const SourceTile& t) {
  return t.Gems ? PlayerData::Gems() : DroneSystem::GetOreCount(t.Ore);
}

std::int32_t OmniumExchangePopup::MaxSteps(const SourceTile& t) {
  return t.Gems ? DroneOmnium::MaxGemSteps() : DroneOmnium::MaxOreSteps(t.Ore);
}

// Turns the chosen amount into a step count. The result is at least 1 even when nothing can be
// afforded, so the popup still shows a price; callers have to compare it with MaxSteps before
// spending.
std::int32_t OmniumExchangePopup::PickedSteps(const SourceTile& t) const {
  if (Amounts.empty()) return 1;
  const std::int32_t steps = Amounts[static_cast<std::size_t>(std::clamp(amount_, 0, static_cast<int>(Amounts.size()) - 1))].Steps;
  // An amount of 0 means as many as possible: with 7 affordable steps it gives 7, and with none it
  // gives 1.
  return steps > 0 ? steps : std::max(1, MaxSteps(t));
}

std::function<GameObject*()> OmniumExchangePopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = Th();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("OmniumExchangePopup");
    auto* popup = root->AddComponent<OmniumExchangePopup>();
    // From the panel's top: the title (sp.m + 64), the description under it with room for two
    // lines of small print, then the sources' grid, the amounts and the exchange's sides.
    const float desc_top = sp.m + 64 + sp.xs, desc_height = 60;
    const float grid_top = desc_top + desc_height + sp.s;
    constexpr float kCaptionHeight = 24;  // the give / rate / get captions over the exchange's sides
    // The height is a fixed number and does not follow the offsets computed here. The rows are
    // stacked from the top and the button sits at the bottom, so a taller row needs a taller panel
    // too.
    Frame f = BuildFrame(root, "Popups.Exchange.Title", 704);
    kit::LabelElement desc = kit::Label(f.panel, "", kit::TextStyle::Small).Name("Description").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1});
    desc.Size(-2 * sp.l, desc_height).Pos(0, -desc_top).Align(ui::HAlign::Center).Wrap().AutoSize().Color(pal.text_muted);
    if (ui::Label* l = desc.label()) Loc::Set(*l, "Popups.Exchange.Description");
    kit::GroupElement grid = kit::Grid(f.panel, {124, 110}, {sp.s, sp.s}).Name("Sources");
    grid.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(4 * 124 + 3 * sp.s, 2 * 110 + sp.s).Pos(0, -grid_top);
    // Adds one source tile. The ore matters only when gems is false, since the lookups for cost,
    // yield, holdings and limit test the gem flag first.
    auto tile = [&](SpaceOreType ore, bool gems) {
      kit::ButtonElement b = kit::Button(grid, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Source");
      if (ui::Label* c = b.caption()) c->gameObject()->SetActive(false);
      kit::ImageElement icon = gems ? kit::Image(b, SpriteFactory::Diamond(48), pal.gems, "Icon")
                                    : kit::Image(b, MiningLook::Icon(ore), MiningLook::OreColor(ore), "Icon");
      icon.Anchor({0.5f, 0.64f}).Size(44, 44);
      kit::LabelElement count = kit::Label(b, "0", kit::TextStyle::Small).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0});
      count.Size(-8, 34).Pos(0, 8).Align(ui::HAlign::Center).Wrap(false).AutoSize().Color(pal.text);
      popup->Sources.push_back({ore, gems, b.button(), b.object()->GetComponent<ui::Image>(), icon.image(), count.label()});
    };
    for (int i = 1; i <= 7; ++i) tile(static_cast<SpaceOreType>(i), false);
    // The eighth tile pays with gems and completes the grid of four by two. Omnium is passed only
    // to fill the ore argument.
    tile(SpaceOreType::Omnium, true);
    kit::GroupElement chips = kit::Row(f.panel, sp.s).Name("Amounts");
    chips.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(3 * 150 + 2 * sp.s, 64).Pos(0, -(grid_top + 2 * 110 + sp.s + sp.s));
    chips.ControlSize(true, true).Expand(true, true);
    // These become the steps of the amount chips, and PickedSteps reads 0 as the maximum. Init
    // selects the first, so the popup opens on a single step.
    for (std::int32_t steps : {1, 10, 0}) {
      kit::ButtonElement b = kit::Button(chips, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Amount");
      ui::Label* label = b.caption();
      if (label) Loc::SetText(*label, steps < 1 ? Loc::Get("Common.Max") : "x" + std::to_string(steps));
      kit::ImageElement mark = kit::Image(b, th.PillSprite(), pal.gems, "Selected").Anchors({0.2f, 0}, {0.8f, 0}).Pivot({0.5f, 0});
      mark.Size(0, 6).Pos(0, 6);
      popup->Amounts.push_back({steps, b.button(), b.object()->GetComponent<ui::Image>(), label, mark.object()});
    }
    // Repeats the offsets used for the chips and adds their height of 64, so a change to the grid
    // or chip sizes has to be made in both places.
    const float caption_y = grid_top + 2 * 110 + sp.s + sp.s + 64 + sp.xs, row_y = caption_y + kCaptionHeight;
    // Each side says what it is: the amount given, the rate, the omnium got.
    auto caption = [&](float anchor_x, const char* key) {
      kit::LabelElement l = kit::Label(f.panel, "", kit::TextStyle::Small).Anchor({anchor_x, 1}).Pivot({0.5f, 1});
      l.Size(180, kCaptionHeight).Pos(0, -caption_y).Align(ui::HAlign::Center).Wrap(false).AutoSize().Color(pal.text_muted);
      if (ui::Label* label = l.label()) Loc::Set(*label, key);
      return l.label();
    };
    popup->GiveCaption = caption(0.2f, "Popups.Exchange.Give");
    popup->RateCaption = caption(0.5f, "Popups.Exchange.Rate");
    popup->GetCaption = caption(0.8f, "Popups.Exchange.Get");
    // Makes one of the three figures under the captions. It uses the same anchor values as the
    // captions, which keeps each number centred below its title.
    auto side = [&](float anchor_x, ui::HAlign align, Color colour) {
      kit::LabelElement l = kit::Label(f.panel, "", kit::TextStyle::Number).Anchor({anchor_x, 1}).Pivot({0.5f, 1});
      l.Size(180, 44).Pos(0, -row_y).Align(align).Wrap(false).AutoSize().Color(colour);
      return l.label();
    };
    popup->FromAmountText = side(0.2f, ui::HAlign::Center, pal.text);
    popup->RateText = side(0.5f, ui::HAlign::Center, pal.text_muted);
    popup->ToAmountText = side(0.8f, ui::HAlign::Center, MiningLook::OreColor(SpaceOreType::Omnium));
    kit::LabelElement count = kit::Label(f.panel, "", kit::TextStyle::Small).Anchors({0, 0}, {0.45f, 0}).Pivot({0, 0});
    count.Size(0, 60).Pos(sp.l, sp.l).Align(ui::HAlign::Left).Wrap(false).AutoSize().Color(MiningLook::OreColor(SpaceOreType::Omnium));
    kit::ButtonElement go = kit::Button(f.panel, "", kit::Accent::Gems).Name("Exchange");
    go.Anchor({1, 0}).Pivot({1, 0}).Size(300, sp.button_height).Pos(-sp.l, sp.l);
    if (ui::Label* l = go.caption()) Loc::Set(*l, "Popups.Exchange.Button");
    popup->OmniumCountText = count.label();
    popup->ExchangeButton = go.button();
    popup->CloseButton = f.close.button();
    return root;
  };
}

bool OmniumExchangePopup::Show() {
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return false;
  popups->ShowPopup(MakeTemplate(), {}, false);
  return true;
}

// Handlers keep the index by value, so Sources and Amounts must not be reordered after this point.
void OmniumExchangePopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  for (std::size_t i = 0; i < Sources.size(); ++i)
    if (ui::Button* b = Sources[i].Button.get()) Listen(b->onClick, [this, i] { Select(static_cast<int>(i)); });
  for (std::size_t i = 0; i < Amounts.size(); ++i)
    if (ui::Button* b = Amounts[i].Button.get()) Listen(b->onClick, [this, i] { SelectAmount(static_cast<int>(i)); });
  if (ui::Button* b = ExchangeButton.get()) Listen(b->onClick, [this] { OnExchangePressed(); });
  if (ui::Button* b = CloseButton.get())
    Listen(b->onClick, [this] {
      if (auto* popups = gameui::GamePopupController::Instance()) popups->ClosePopup(this, Callback());
    });
  // Gems can change while the popup is open, which alters the held count and the affordable steps.
  Listen(PlayerData::GemsChanged, [this](std::int64_t) { Refresh(); });
  // Opens on the first source that can pay for at least one step, with ores tried before gems. If
  // none can, the first tile stays selected and the exchange button is disabled by Refresh.
  selected_ = 0;
  for (std::size_t i = 0; i < Sources.size(); ++i)
    if (MaxSteps(Sources[i]) > 0) {
      selected_ = static_cast<int>(i);
      break;
    }
  amount_ = 0;
  Refresh();
}

void OmniumExchangePopup::Select(int tile) {
  // An index outside the list is ignored and the current selection stays.
  if (tile < 0 || tile >= static_cast<int>(Sources.size())) return;
  selected_ = tile;
  Refresh();
}

void OmniumExchangePopup::SelectAmount(int chip) {
  if (chip < 0 || chip >= static_cast<int>(Amounts.size())) return;
  amount_ = chip;
  Refresh();
}

// Checks the choice again before spending, since the balance may have changed after the last
// Refresh. Ore, and a single step of gems, go straight through; two or more gem steps ask for
// confirmation first.
void OmniumExchangePopup::OnExchangePressed() {
  if (Sources.empty()) return;
  const int tile = selected_;
  const SourceTile& t = Sources[static_cast<std::size_t>(tile)];
  const std::int32_t steps = PickedSteps(t);
  if (MaxSteps(t) < steps) return;
  if (t.Gems && steps >= 2) {
    auto* popups = gameui::GamePopupController::Instance();
    // Without a controller the question cannot be asked, so the gems are not spent.
    if (!popups) return;
    // The popup may be closed before the answer arrives, so the callback goes through a Ref. The
    // tile and step count are captured by value, which means the purchase matches the amount named
    // in the question even if the selection changes meanwhile.
    Ref<OmniumExchangePopup> self(this);
    popups->ShowConfirmPopup(Loc::Get("Popups.Exchange.Title"),
                             Loc::Get("Popups.Exchange.ConfirmGems", std::to_string(static_cast<std::int64_t>(steps) * DroneOmnium::GemsPerStep())),
                             Loc::Get("Popups.Exchange.Button"), Loc::Get("Common.Cancel"), [self, tile, steps](bool ok) {
                               if (OmniumExchangePopup* p = self.get(); p && ok) p->Exchange(tile, steps);
                             });
    return;
  }
  Exchange(tile, steps);
}

void OmniumExchangePopup::Exchange(int tile, std::int32_t steps) {
  if (tile < 0 || tile >= static_cast<int>(Sources.size())) return;
  const SourceTile& t = Sources[static_cast<std::size_t>(tile)];
  // The result decides only the punch effect. Refresh follows in both cases, so a refused exchange
  // also brings the counts up to date.
  const bool ok = t.Gems ? DroneOmnium::TryExchangeGems(steps) : DroneOmnium::TryExchangeOre(t.Ore, steps);
  if (ok)
    if (ui::Label* l = ToAmountText.get()) kit::Punch(l->transform());
  Refresh();
}

// Repaints the omnium count, the tiles, the amount chips and the exchange row. It reads balances
// afresh and changes no selection, so it can be called after any event.
void OmniumExchangePopup::Refresh() {
  SetText(OmniumCountText, Loc::Get("Content.Ore.Omnium") + " " + std::to_string(DroneOmnium::Count()));
  const kit::Palette& pal = Th().palette;
  for (std::size_t i = 0; i < Sources.size(); ++i) {
    const SourceTile& t = Sources[i];
    const bool on = static_cast<int>(i) == selected_;
    if (ui::Image* bg = t.Background.get()) bg->setColor(on ? pal.action.WithAlpha(0.45f) : pal.raised);
    if (ui::Image* icon = t.Icon.get()) {
      Color c = icon->color();
      c.a = on ? 1.0f : DimAlpha;
      icon->setColor(c);
    }
    SetText(t.CountText, std::to_string(Held(t)));
    if (ui::Label* l = t.CountText.get()) l->setColor(pal.text.WithAlpha(on ? 1.0f : DimAlpha));
  }
  for (std::size_t i = 0; i < Amounts.size(); ++i) {
    const bool on = static_cast<int>(i) == amount_;
    if (ui::Image* bg = Amounts[i].Background.get()) bg->setColor(on ? pal.action.WithAlpha(0.45f) : pal.raised);
    if (ui::Label* l = Amounts[i].Label.get()) l->setColor(pal.action.WithAlpha(on ? 1.0f : DimAlpha));
    if (GameObject* m = Amounts[i].SelectedMark.get()) m->SetActive(on);
  }
  if (Sources.empty()) return;
  // The clamp keeps the index within the list, which is known not to be empty here.
  const SourceTile& t = Sources[static_cast<std::size_t>(std::clamp(selected_, 0, static_cast<int>(Sources.size()) - 1))];
  // a is the number of steps chosen and b the number affordable. At a rate of 5:1 with x10 chosen
  // the row shows 50 given and 10 received; if only 7 steps are affordable, the given amount turns
  // to the warning colour and the button is disabled.
  const std::int64_t a = PickedSteps(t), b = MaxSteps(t);
  SetText(FromAmountText, std::to_string(StepIn(t) * a));
  if (ui::Label* l = FromAmountText.get()) l->setColor(b < a ? pal.warning : pal.text);
  SetText(RateText, std::to_string(StepIn(t)) + ":" + std::to_string(StepOut(t)));
  SetText(ToAmountText, std::to_string(a * StepOut(t)));
  if (ui::Button* btn = ExchangeButton.get()) btn->SetInteractable(b >= a, true);
}

}  // namespace orv::drones
