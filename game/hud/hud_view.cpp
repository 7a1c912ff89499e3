#include "game/hud/hud_view.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/render/icon_sheet.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/galaxy_button_ui.h"
#include "game/hud/milestone_toast_ui.h"
#include "game/hud/run_layout.h"
#include "game/hud/settings_popup.h"
#include "game/ui/widgets/pointers.h"
#include "game/ui/page_insets.h"

namespace orv::gameui {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {

// Tall enough for its word at the theme's smallest readable size.
constexpr float kSoonPillHeight = 30;

class PageShell final : public TabPageBase {};


// The wallet readouts share the top bar: on a canvas narrower than the reference (a tall 9:19.5
// phone) they narrow together instead of overlapping, keeping their edges (pivots sit at their
// anchors); their numbers shrink to fit. They also narrow to leave the side widget its span in a
// landscape bar too short of room for it at their full width (4:3).
// The run strip steps aside while a page is open on a canvas too short to keep it over pages
// (landscape), where the page takes its place under the top bar, and under an overlay's screen.
class RunStripFit final : public Component {
 public:
  Ref<GameObject> Strip;
  void LateUpdate() override {
    GameObject* strip = Strip.get();
    auto* canvas = ui::RectTransform::On(gameObject());
    if (!strip || !canvas) return;
    const Rect r = canvas->rect();
    const bool shown = (RunStripOverPages({r.width, r.height}) || !GameplayUI::IsTabPageOpen()) &&
                       !GameplayUI::InOverlayMode() && !GameplayUI::InHideAllMode();
    if (strip->activeSelf() != shown) strip->SetActive(shown);
  }
};

class ReadoutRowFit final : public Component {
 public:
  std::vector<std::pair<Ref<ui::RectTransform>, float>> Pills;  // each with its reference width
  Ref<GameplayUI> Hud;
  void LateUpdate() override {
    auto* bar = ui::RectTransform::On(gameObject());
    if (!bar) return;
    widths_.clear();  // kept between frames: no allocation once it has grown
    for (const auto& pill : Pills) widths_.push_back(pill.second);
    float k = ReadoutScale(bar->rect().width, widths_);
    const GameObject* side = Hud ? Hud->SideWidget.get() : nullptr;
    auto* canvas = Hud ? ui::RectTransform::On(Hud->gameObject()) : nullptr;
    if (side && side->activeSelf() && canvas) {
      const float side_k = SideWidgetReadoutScale({canvas->rect().width, canvas->rect().height});
      if (side_k > 0) k = std::min(k, side_k);
    }
    for (const auto& [rt, w] : Pills) {
      if (!rt) continue;
      const Vec2 size = rt->sizeDelta();
      if (std::abs(size.x - w * k) > 0.5f) rt->setSizeDelta({w * k, size.y});
    }
  }

 private:
  std::vector<float> widths_;
};

// A readout: an icon, then its number, on a raised pill.
kit::LabelElement Readout(kit::Parent parent, const char* name, int glyph, Color tint, Vec2 anchor, float x,
                          float width) {
  const auto& th = kit::Theme::Current();
  auto pill = kit::Image(parent, th.PillSprite(), th.palette.raised, name).Anchor(anchor).Size(width, 72).Pos(x, 0);
  // A readout whose text leads with its own inline icon (the gems, which the reward fly aims at)
  // gets no separate one.
  if (glyph >= 0) kit::Icon(pill, glyph, 52).Anchor({0, 0.5f}).Pos(14, 0);
  return kit::Label(pill, "", kit::TextStyle::Number)
      .Name(std::string(name) + "Text")
      .Fill(ui::Padding{glyph >= 0 ? 76.f : 22.f, 18, 0, 0})
      .Align(ui::HAlign::Left)
      .Color(tint)
      .Wrap(false)  // "73/100" and "12.35M CR" shrink rather than break
      .AutoSize();
}

const char* TabKey(TabIds id) {
  switch (id) {
    case TabIds::Mine: return "UI.Tabs.Mine";
    case TabIds::Upgrades: return "UI.Tabs.Upgrades";
    case TabIds::Shop: return "UI.Tabs.Shop";
    case TabIds::Drones: return "UI.Tabs.Drones";
    case TabIds::Inventory: return "UI.Tabs.Inventory";
    case TabIds::Prestige: return "UI.Tabs.Prestige";
  }
  return "UI.Tabs.Mine";
}

}  // namespace

void IconColumnFit::LateUpdate() {
  auto* grid = GetComponent<ui::GridLayoutGroup>();
  auto* own = ui::RectTransform::On(gameObject());
  auto* canvas = own && transform()->parent() ? ui::RectTransform::On(transform()->parent()->gameObject()) : nullptr;
  if (!grid || !canvas) return;
  const float top = -own->anchoredPosition().y;  // from the canvas's top
  const float height = canvas->rect().height - top - BottomInset;
  int shown = 0;
  for (int i = 0; i < transform()->childCount(); ++i) shown += transform()->GetChild(i)->gameObject()->activeSelf();
  int rows = IconColumnRows(height, grid->cellSize.y, grid->spacing.y);
  float scale = 1;
  if (RightEdge > 0) {
    const IconColumnShape fit =
        FitIconColumn(shown, RightEdge - own->anchoredPosition().x, height, grid->cellSize.y, grid->spacing.y);
    // The rows the scaled room holds, so the grid fills them as the fit counted.
    rows = std::max(fit.rows, IconColumnRows(height / fit.scale, grid->cellSize.y, grid->spacing.y));
    scale = fit.scale;
  }
  if (grid->constraintCount != rows) {
    grid->constraintCount = rows;
    grid->SetDirty();
  }
  if (transform()->localScale().x != scale) transform()->setLocalScale({scale, scale, 1});
}

std::vector<TabData> DefaultTabs() {
  struct Row {
    TabIds id;
    int glyph;
  };
  const Row rows[] = {{TabIds::Mine, kIconPlanet},  {TabIds::Upgrades, kIconUpgrade},
                      {TabIds::Shop, kIconCredits}, {TabIds::Drones, kIconPlay},
                      {TabIds::Inventory, kIconGem}, {TabIds::Prestige, kIconPrestige}};
  std::vector<TabData> tabs;
  for (const Row& r : rows) {
    TabData d;
    d.TabId = r.id;
    d.TabName = TabKey(r.id);
    d.IconGlyph = r.glyph;
    d.IsMainButton = r.id == TabIds::Mine;
    // Until its subsystem hands over a page, a tab is shown locked as coming soon.
    d.IsComingSoon = !d.IsMainButton;
    tabs.push_back(std::move(d));
  }
  return tabs;
}

void SetTabPage(std::vector<TabData>& tabs, TabIds id, PageTemplate page, PageWarmSteps warm) {
  for (TabData& t : tabs) {
    if (t.TabId != id) continue;
    t.Page = std::move(page);
    t.Warm = std::move(warm);
    t.IsComingSoon = !t.Page;
  }
}

GameObject* BuildIconButton(int glyph, std::string_view caption, std::function<void()> on_click) {
  auto button = kit::Button(nullptr, "", kit::Accent::Action, kit::ButtonKind::Secondary)
                    .Name("IconButton")
                    .Size(kIconButtonSize, kIconButtonSize);
  // The glyph large (the sheet draws it in its own colour), so the column reads at a glance.
  kit::Icon(button, glyph, 56);
  if (on_click) button.OnClick(std::move(on_click));
  // The pill reaches 8 past the button on each side; its text keeps to about the button's width,
  // a long timer shrinking instead of running over the button's rim.
  if (!caption.empty()) kit::CaptionTag(button, kIconButtonSize + 16, caption).Fill(ui::Padding{7, 7, 0, 0});
  return button.object();
}

GameplayUI* BuildHud(HudViewOptions options) {
  const auto& th = kit::Theme::Current();
  const auto& pal = th.palette;
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud, "GameplayHud");
  auto root = kit::Rect(canvas, "Hud").Fill();
  auto* hud = root.object()->AddComponent<GameplayUI>();

  // Pages sit between the run and the bars, so the wallets and the tab bar stay on top.
  auto pages = kit::Rect(root, "Pages").Fill();
  Ref<GameObject> main_page = options.main_page;
  if (!main_page) main_page = kit::Rect(pages, "MainPage").Fill().object();
  else main_page->transform()->SetParent(pages.transform(), false);
  if (!main_page->GetComponent<TabPageBase>()) main_page->AddComponent<PageShell>();

  // Wallets.
  auto top = kit::Panel(root, "TopBar").Dock(E::Top, kTopBarHeight);
  hud->GemText = Readout(top, "Gems", -1, pal.gems, {0, 0.5f}, kReadoutEdge, kEdgeReadoutWidth).label();
  hud->CreditText = Readout(top, "Credits", kIconCredits, pal.credits, {0.5f, 0.5f}, 0, kCreditReadoutWidth).label();
  hud->EnergyText = Readout(top, "Energy", kIconEnergy, pal.action, {1, 0.5f}, -kReadoutEdge, kEdgeReadoutWidth).label();
  auto* readouts = top.object()->AddComponent<ReadoutRowFit>();
  readouts->Hud = hud;
  for (const auto& [label, w] : {std::pair{hud->GemText.get(), kEdgeReadoutWidth}, {hud->CreditText.get(), kCreditReadoutWidth},
                                 {hud->EnergyText.get(), kEdgeReadoutWidth}})
    readouts->Pills.emplace_back(ui::RectTransform::On(label->transform()->parent()->gameObject()), w);

  // The active event mode's wallets, centred under the run strip clear of the icon column; hidden
  // while no mode shows any.
  auto wallets = kit::Row(root, th.spacing.s).Name("ModeWallets").Anchor({0.5f, 1}).Size(404, 52);
  wallets.Pos(0, -(kTopBarHeight + kRunStripHeight + 12 + 26)).Align(ui::Alignment::MiddleCenter);
  wallets.ControlSize(false, false).Expand(false, false);
  hud->ModeWalletRow = wallets.object()->GetComponent<ui::RectTransform>();
  wallets.object()->SetActive(false);

  // The run strip: planet and galaxy on the left, cells broken and the multiplier on the right.
  auto strip = kit::Box(root, pal.panel.WithAlpha(0.78f), "RunStrip").Dock(E::Top, kRunStripHeight);
  strip.Pos(0, -kTopBarHeight);
  root.object()->AddComponent<RunStripFit>()->Strip = strip.object();
  hud->PlanetText = kit::Label(strip, "", kit::TextStyle::Body)
                        .Name("PlanetText")
                        .Align(ui::HAlign::Left)
                        .label();
  if (auto* rt = hud->PlanetText->GetComponent<ui::RectTransform>()) {
    rt->setAnchors({0, 0.5f}, {0.6f, 1});
    rt->setOffsetMin({24, -6});
    rt->setOffsetMax({0, -6});
  }
  hud->GalaxyText = kit::Label(strip, "", kit::TextStyle::Muted).Name("GalaxyText").label();
  if (auto* rt = hud->GalaxyText->GetComponent<ui::RectTransform>()) {
    rt->setAnchors({0, 0}, {0.6f, 0.5f});
    rt->setOffsetMin({24, 6});
    rt->setOffsetMax({0, 6});
    hud->GalaxyText->setAlignment(ui::HAlign::Left, ui::VAlign::Middle);
  }
  // The galaxy browser's button, by the planet and galaxy names it explains.
  auto galaxy = kit::Button(strip, "", kit::Accent::Action, kit::ButtonKind::Secondary)
                    .Name("GalaxyButton")
                    .Anchor({1, 0.5f})
                    .Size(72, 72)
                    .Pos(-16, 0);
  kit::Icon(galaxy, kIconPlanet, 48);
  auto galaxy_badge =
      kit::Image(galaxy, th.KnobSprite(), pal.warning, "Badge").Anchor({1, 1}).Size(26, 26).Pos(-4, -4).Active(false);
  auto* galaxy_button = galaxy.object()->AddComponent<GalaxyButtonUI>();
  galaxy_button->Button = galaxy.button();
  galaxy_button->Notification = galaxy_badge.object();
  galaxy_button->Init();
  auto cells = kit::Image(strip, th.PillSprite(), pal.raised, "Cells").Anchor({1, 0.5f}).Size(200, 60).Pos(-104, 0);
  kit::Icon(cells, kIconBlock, 40).Anchor({0, 0.5f}).Pos(12, 0);
  hud->CellCountText = kit::Label(cells, "", kit::TextStyle::Number)
                           .Name("CellCountText")
                           .Fill(ui::Padding{58, 14, 0, 0})
                           .Align(ui::HAlign::Left)
                           .Wrap(false)  // "3.11K/11.51K" shrinks rather than breaking at the slash
                           .AutoSize()
                           .label();
  auto mult = kit::Image(strip, th.PillSprite(), pal.credits.WithAlpha(0.22f), "Multiplier")
                  .Anchor({1, 0.5f})
                  .Size(132, 60)
                  .Pos(-316, 0);
  hud->BoostMultiplierText = kit::Label(mult, "", kit::TextStyle::Number)
                                 .Name("BoostMultiplierText")
                                 .Fill(ui::Padding{8, 8, 0, 0})
                                 .Align(ui::HAlign::Center)
                                 .Color(pal.credits)
                                 .Wrap(false)
                                 .AutoSize()
                                 .label();

  // The minimap under the run strip's right end: the planet's cells as they break.
  auto map_frame = kit::Panel(root, "Minimap").Anchor({1, 1}).Size(176, 176).Pos(-16, -(kTopBarHeight + kRunStripHeight + 16));
  GameObject* map_go = ui::CreateUiObject("Map", map_frame.transform());
  map_go->AddComponent<ui::RawImage>();
  ui::RectTransform::On(map_go)->Stretch();
  map_go->GetComponent<ui::RectTransform>()->setOffsetMin({10, 10});
  map_go->GetComponent<ui::RectTransform>()->setOffsetMax({-10, -10});
  auto marker = kit::Image(map_frame, th.KnobSprite(), pal.credits, "Ship").Size(16, 16).Active(false);
  auto* minimap = map_frame.object()->AddComponent<widgets::MinimapUI>();
  minimap->image = map_go->GetComponent<ui::RawImage>();
  minimap->shipMarker = marker.image();
  hud->Minimap = minimap;

  // The feature buttons down the left edge, across from the minimap; settings first.
  // Top to bottom, then a further column where the room ends (above the list, or the tab bar in
  // landscape), so no button hides behind another part of the HUD.
  auto column = kit::Grid(root, {kIconButtonSize, kIconButtonSize}, {18, 18})
                    .Name("Icons")
                    .Anchor({0, 1})
                    .Pivot({0, 1})
                    .Size(kIconButtonSize, 1000)
                    .Pos(16, -(kTopBarHeight + kRunStripHeight + 16));
  auto* icon_grid = column.object()->GetComponent<ui::GridLayoutGroup>();
  icon_grid->startAxis = ui::Axis::Vertical;
  icon_grid->childAlignment = ui::Alignment::UpperLeft;
  icon_grid->constraint = ui::GridConstraint::FixedRowCount;
  column.object()->AddComponent<IconColumnFit>();
  auto* icons = column.object()->AddComponent<IconsUI>();
  icons->SetButton(IconSlot::Settings, BuildIconButton(kIconSettings, "", [] {
                     auto* popups = GamePopupController::Instance();
                     if (!popups) return;
                     popups->Open(kSettingsPopup, {}, false);
                   }));
  icons->Button(IconSlot::Settings)->setName("SettingsButton");
  hud->Icons = icons;
  hud->SettingsButton = icons->Button(IconSlot::Settings);

  // The milestone toast above the tab bar, higher while the bottom strip shows.
  auto toast_holder = kit::Rect(root, "MilestoneToast").Fill();
  auto toast_box = kit::Image(toast_holder, th.PillSprite(), pal.panel.WithAlpha(0.94f), "Message")
                       .Anchor({0.5f, 0})
                       .Size(600, 84)
                       .Raycast(false);
  auto toast_text = kit::Label(toast_box, "", kit::TextStyle::Body).Fill(ui::Padding{28, 28, 0, 0}).Align(ui::HAlign::Center).AutoSize();
  auto* toast = toast_holder.object()->AddComponent<MilestoneToastUI>();
  toast->MessageRectTransform = toast_box.rect();
  toast->CanvasGroup = toast_box.object()->AddComponent<ui::CanvasGroup>();
  toast->Text = toast_text.label();
  toast->YWhenStripHidden = kTabBarHeight + 40;
  toast->YWhenStripShown = kTabBarHeight + 150;
  toast->HideImmediate();
  hud->MilestoneToast = toast;

  // The tab bar.
  auto bar = kit::Panel(root, "TabBar").Dock(E::Bottom, kTabBarHeight);
  auto* tab_bar = bar.object()->AddComponent<TabBarUI>();
  tab_bar->PageTransform = pages.transform();
  tab_bar->MainPage = main_page->GetComponent<TabPageBase>();
  auto highlight = kit::Image(bar, th.ButtonSprite(), pal.action.WithAlpha(0.22f), "Selected")
                       .Anchor({0, 0.5f})
                       .Pivot({0.5f, 0.5f})
                       .Size(112, 124);
  tab_bar->SelectedImage = highlight.rect();
  auto row = kit::Row(bar, 0).Fill(ui::Padding{8, 8, 8, 8}).ControlSize(true, true).Expand(true, true);
  std::vector<TabData> tabs = options.tabs.empty() ? DefaultTabs() : std::move(options.tabs);
  for (TabData& d : tabs) {
    // A tab without a page would open an empty screen: it is shown locked instead.
    if (!d.IsMainButton && !d.Page) d.IsComingSoon = true;
    auto cell = kit::Box(row, Color::white().WithAlpha(0), "Tab." + std::to_string(static_cast<int>(d.TabId)));
    cell.Raycast(true);
    cell.object()->AddComponent<ui::Button>();
    auto* el = cell.object()->AddComponent<TabBarElementUI>();
    auto icon = kit::Icon(cell, d.IconGlyph, 60).Anchor({0.5f, 1}).Pos(0, -14);
    // One line across nearly the whole cell: a long name shrinks instead of breaking mid-word on a
    // narrow or tall screen.
    auto name = kit::Label(cell, "", kit::TextStyle::Caption)
                    .Dock(E::Bottom, 34, 10)
                    .Align(ui::HAlign::Center)
                    .Wrap(false)
                    .AutoSize();
    name.rect()->setSizeDelta({-8, 34});  // a gap between neighbours whose names both fill their cells
    Loc::Set(*name.label(), d.TabName);  // shaped right to left where the language reads so
    if (d.IsComingSoon) {
      // Locked in the one look: the name muted, the icon greyed and a small "Soon" tag over its top edge,
      // so the icon still says what the tab will hold.
      name.Color(kit::Theme::Disabled(pal.text_muted));
      auto tag = kit::Image(cell, th.PillSprite(), pal.raised.WithAlpha(0.95f), "ComingSoon")
                     .Anchor({0.5f, 1})
                     .Size(72, kSoonPillHeight)
                     .Pos(0, -1)
                     .Raycast(false);
      auto soon = kit::Label(tag, "", kit::TextStyle::Small)
                      .Fill(ui::Padding{6, 6, 0, 0})
                      .Align(ui::HAlign::Center)
                      .Color(pal.text_muted)
                      .Wrap(false)  // one line in every language; a long word shrinks
                      .AutoSize();
      Loc::Set(*soon.label(), "UI.Tabs.ComingSoon");
      // The pill grows with a longer word ("Em breve") up to nearly the cell, so the word keeps
      // its size instead of shrinking inside a pill it overflows.
      if (ui::Label* l = soon.label())
        tag.rect()->setSizeDelta({std::clamp(l->preferredWidth() + 16, 72.0f, 108.0f), kSoonPillHeight});
    }
    // The badge: a warm dot with a mark, at the icon's top-right, reads at a glance on every tab.
    auto badge = kit::Image(cell, th.KnobSprite(), pal.warning, "Badge").Anchor({0.5f, 1}).Size(34, 34).Pos(34, -6);
    kit::Label(badge, "!", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(pal.text);
    badge.Active(false);
    // The pointer: an arrow on the bar's top edge bobbing down onto the icon, kept while a page is
    // open (it may point at the way out of one). It stays below what the HUD lays over the bar
    // (the bottom strip 8 px above it, the run column's cost tags in landscape), so it hides none.
    // (Its pivot is the tab's top centre: the position is of its top edge.)
    widgets::TutorialUI* pointer =
        widgets::BuildTutorialPointer(cell.transform(), {0.5f, 1}, {0, kTabPointerLift + kTabPointerSize / 2},
                                      widgets::PointerDirection::Down, kTabPointerSize);
    pointer->moveDistance = -8;  // a shallow bob: the arrow points at the icon without hiding it
    pointer->HideWhilePageOpen = false;
    el->Data = std::move(d);
    el->IconImage = icon.image();
    el->Background = cell.image();
    el->ActiveColor = Color::white().WithAlpha(0);
    el->InactiveColor = Color::white().WithAlpha(0);
    el->IconColor = th.IconColor(el->Data.IconGlyph);
    el->CloseIconGlyph = el->Data.IsMainButton ? -1 : kIconClose;
    el->CloseIconColor = pal.text;
    el->Notification = badge.object();
    el->Tutorial = pointer->gameObject();
    tab_bar->TabBarElements.push_back(el);
  }
  hud->TabBar = tab_bar;

  // The fade overlay, over everything.
  auto fade = kit::Rect(root, "LevelProgress").Fill();
  auto dark = kit::Box(fade, Color::black().WithAlpha(0), "Dark").Fill();
  auto fade_text = kit::Label(fade, "", kit::TextStyle::Title).Fill().Align(ui::HAlign::Center);
  fade.Active(false);
  hud->LevelProgressParent = fade.object();
  hud->LevelProgressDarkImage = dark.image();
  hud->LevelProgressText = fade_text.label();
  return hud;
}

}  // namespace orv::gameui
