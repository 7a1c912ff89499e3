/*
 * Builds and drives the drone-mining screen. Build creates the widget tree once and leaves it
 * inactive; Open spawns a mining world that is given the view's render texture, subscribes to the
 * mining events and fills the HUD, and Close undoes this and reports the visit. A touch goes from
 * screen position to picture coordinates to grid cell and on to the world or its controller, and
 * the results come back as events that refresh the HUD. While the screen is open, Update moves the
 * layout, the floating amounts, the milestone claim and the laser timer forward each frame.
 * Callbacks that can arrive late check open_ or visit_ before they change anything.
 */
#include "game/drones/mining/views/drone_mining_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/kit/kit.h"
#include "game/analytics/analytics_events.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/drones/mining/views/mine_milestone_ui.h"
#include "game/drones/mining/views/mining_look.h"
#include "game/drones/mining/views/mining_popups.h"
#include "game/ui/game_popup_controller.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/ui/widgets/flying_icon_animator.h"
#include "game/monetisation/views/offer_open.h"

namespace orv::drones {

namespace {

namespace kit = ui::kit;
const kit::Theme& Th() { return kit::Theme::Current(); }

// The ores shown, in the counters' order.
constexpr SpaceOreType kShownOres[] = {SpaceOreType::Basalt,   SpaceOreType::Carbonite, SpaceOreType::Ferrite,
                                       SpaceOreType::Aurium,   SpaceOreType::Viridium,  SpaceOreType::Pyronium,
                                       SpaceOreType::Lumite,   SpaceOreType::Omnium};
// One button is built per entry, in this order. A tool added here also needs a caption in ToolKey,
// an ad type in AdTypeOf and a slot in ad_flows_.
constexpr DroneMiningToolType kTools[] = {DroneMiningToolType::Laser, DroneMiningToolType::DrillMissile,
                                          DroneMiningToolType::NovaBeam};

const char* ToolKey(DroneMiningToolType tool) {
  switch (tool) {
    case DroneMiningToolType::Laser: return "Content.Tool.Laser";
    case DroneMiningToolType::DrillMissile: return "Content.Tool.DrillMissile";
    case DroneMiningToolType::NovaBeam: return "Content.Tool.NovaBeam";
  }
  return "";
}

// Laser has no case of its own and takes the default, so every tool value maps to an ad type.
ads::RewardedType AdTypeOf(DroneMiningToolType tool) {
  switch (tool) {
    case DroneMiningToolType::DrillMissile: return ads::RewardedType::MiningDrill;
    case DroneMiningToolType::NovaBeam: return ads::RewardedType::MiningGoldenPickaxe;
    default: return ads::RewardedType::MiningPickaxe;
  }
}

// The ore pill: icon at the left inset, the count after it.
constexpr float kPillInset = 7, kPillIcon = 20, kPillGap = 4;

// Does nothing when the reference yields no label, which lets the refresh methods call it without
// checking each part first.
void SetText(const Ref<ui::Label>& l, const std::string& text) {
  if (ui::Label* label = l.get()) Loc::SetText(*label, text);
}

// Top-left placement inside the parent's rectangle.
void Place(const Ref<ui::RectTransform>& r, float x, float y, float w, float h) {
  ui::RectTransform* rt = r.get();
  if (!rt) return;
  // Anchors and pivot share the parent's top-left corner, so the size delta is the full size. The
  // UI's y axis points up, hence the minus sign: x 10, y 20 puts the corner 10 to the right of and
  // 20 below the parent's corner.
  rt->setAnchors({0, 1}, {0, 1});
  rt->setPivot({0, 1});
  rt->setAnchoredPosition({x, -y});
  rt->setSizeDelta({w, h});
}

}  // namespace

DroneMiningView* DroneMiningView::Build(Transform* parent) {
  const kit::Theme& th = Th();
  const kit::Palette& pal = th.palette;
  kit::ImageElement panel = kit::Box(parent, pal.backdrop, "DroneMiningView").Fill(0);
  // The panel takes pointer hits itself, so a tap between the controls does not fall through to
  // the page below.
  panel.Raycast(true);
  auto* v = panel.object()->AddComponent<DroneMiningView>();
  v->root_rect_ = panel.rect();

  kit::ButtonElement back = kit::Button(panel, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Back");
  if (ui::Label* l = back.caption()) Loc::Set(*l, "Common.Back");
  v->back_ = back.button();
  v->back_rect_ = back.rect();
  kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
  title.Align(ui::HAlign::Left).Wrap(false).AutoSize();
  if (ui::Label* l = title.label()) Loc::Set(*l, "UI.Drones.Mining");
  v->title_ = title.label();
  v->title_rect_ = title.rect();
  kit::ImageElement badge = kit::Image(panel, th.PillSprite(), pal.raised, "Milestone");
  kit::Element badge_content = kit::Rect(badge, "Content").Fill(0);
  kit::ImageElement badge_icon =
      kit::Image(badge_content, MiningLook::Icon(SpaceOreType::Omnium), MiningLook::OreColor(SpaceOreType::Omnium), "Icon");
  badge_icon.Anchor({0, 0.5f}).Size(24, 24).Pos(12, 0);
  kit::LabelElement badge_text = kit::Label(badge_content, "", kit::TextStyle::Small).Fill(ui::Padding{42, 10, 0, 0});
  badge_text.Align(ui::HAlign::Center).AutoSize().Color(MiningLook::OreColor(SpaceOreType::Omnium));
  v->milestone_rect_ = badge.rect();
  // The badge component gets its parts through these fields, so they are set here, before the
  // first Show call that Open leads to.
  auto* milestone = badge.object()->AddComponent<MineMilestoneUI>();
  milestone->AmountText = badge_text.label();
  milestone->Content = badge_content.rect();
  milestone->Icon = badge_icon.rect();
  v->milestone_ = milestone;

  kit::GroupElement counters = kit::Row(panel, th.spacing.xs).Name("OreCounters");
  counters.ControlSize(true, true).Expand(true, true);
  v->counters_rect_ = counters.rect();
  for (SpaceOreType ore : kShownOres) {
    kit::ImageElement chip = kit::Image(counters, th.PillSprite(), pal.raised, "Ore");
    kit::ImageElement icon = kit::Image(chip, MiningLook::Icon(ore), MiningLook::OreColor(ore), "Icon");
    icon.Anchor({0, 0.5f}).Size(kPillIcon, kPillIcon).Pos(kPillInset, 0);  // Anchor pins the left edge
    // The count starts after the icon and its gap and shrinks to fit there, never under the icon.
    kit::LabelElement count =
        kit::Label(chip, "0", kit::TextStyle::Small).Fill(ui::Padding{kPillInset + kPillIcon + kPillGap, kPillInset, 0, 0});
    count.Align(ui::HAlign::Left).Wrap(false).AutoSize().Color(pal.text);
    // The icon is kept with the count because OmniumTarget uses it as the landing point for
    // milestone omnium.
    v->counters_.push_back({ore, count.label(), icon.rect()});
    if (ore == SpaceOreType::Omnium) {
      // The omnium counter opens the exchange.
      auto* b = chip.object()->AddComponent<ui::Button>();
      b->setTargetGraphic(chip.image());
      chip.Raycast(true);
      // The raw button pointer can be captured because the handler hangs on that button's own
      // signal and runs only when that button is clicked.
      b->onClick.Connect(static_cast<const Object*>(v), [b] {
        kit::Punch(b->transform());
        OmniumExchangePopup::Show();
      });
    }
  }

  kit::Element depth = kit::Rect(panel, "Depth");
  v->depth_rect_ = depth.rect();
  // The depth strip is split by anchors: the depth text takes the first 30 percent, the progress
  // track the next 50 and the mine level the last 20.
  kit::LabelElement depth_text = kit::Label(depth, "", kit::TextStyle::Small).Anchors({0, 0}, {0.3f, 1}).Size(0, 0);
  depth_text.Align(ui::HAlign::Left).AutoSize().Color(pal.text);
  kit::ImageElement track = kit::Image(depth, th.PillSprite(), pal.raised, "Track").Anchors({0.3f, 0.2f}, {0.8f, 0.8f}).Size(0, 0);
  kit::ImageElement fill = kit::Image(track, th.PillSprite(), pal.action, "Fill").Fill(0);
  // UpdateUI shows progress by scaling this image in x. With the pivot on the left edge the bar
  // grows to the right; a centred pivot would make it grow both ways.
  fill.Pivot({0, 0.5f});
  kit::LabelElement fill_text = kit::Label(track, "", kit::TextStyle::Caption).Fill(0);
  fill_text.Align(ui::HAlign::Center).AutoSize().Color(pal.text);
  kit::LabelElement level = kit::Label(depth, "", kit::TextStyle::Small).Anchors({0.8f, 0}, {1, 1}).Size(0, 0);
  level.Align(ui::HAlign::Right).AutoSize().Color(pal.credits);
  v->depth_text_ = depth_text.label();
  v->depth_fill_ = fill.image();
  v->depth_fill_text_ = fill_text.label();
  v->level_text_ = level.label();
  // The mine level opens the ore chances of this level and the next.
  auto* level_button = level.object()->AddComponent<ui::Button>();
  if (ui::Label* l = level.label()) {
    // The label is its own tap target, so it has to accept raycasts for the button on it to be
    // hit.
    l->raycastTarget = true;
    level_button->setTargetGraphic(l);
  }
  level_button->onClick.Connect(static_cast<const Object*>(v), [level_button] {
    kit::Punch(level_button->transform());
    MiningRarityPopup::Show();
  });

  kit::ImageElement frame = kit::Image(panel, th.PillSprite(), pal.panel_rim, "PictureFrame");
  v->picture_rect_ = frame.rect();
  kit::Element pic = kit::Rect(frame, "Picture").Fill(4);
  auto* raw = pic.object()->AddComponent<ui::RawImage>();
  raw->raycastTarget = true;
  v->picture_ = raw;
  auto* touch = pic.object()->AddComponent<ui::PointerListener>();
  // The callbacks hold a Ref and look the view up when they run, since an ad reward or a popup's
  // answer can come long after the tap that started it.
  Ref<DroneMiningView> self(v);
  touch->onClick.Connect(static_cast<const Object*>(v), [self](ui::PointerEventData& e) {
    DroneMiningView* view = self.get();
    Vec2 uv;
    if (view && view->UvOfScreen(e.position, uv)) view->TapPicture(uv);
  });
  touch->onDown.Connect(static_cast<const Object*>(v), [self](ui::PointerEventData& e) {
    DroneMiningView* view = self.get();
    Vec2 uv;
    if (view && view->UvOfScreen(e.position, uv)) view->PressPicture(uv);
  });
  touch->onUp.Connect(static_cast<const Object*>(v), [self](ui::PointerEventData&) {
    if (DroneMiningView* view = self.get()) view->ReleasePicture();
  });

  kit::GroupElement tools = kit::Row(panel, th.spacing.s).Name("Tools");
  tools.ControlSize(true, true).Expand(true, true);
  v->tools_rect_ = tools.rect();
  for (DroneMiningToolType tool : kTools) {
    kit::ButtonElement b = kit::Button(tools, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Tool");
    if (ui::Label* c = b.caption()) c->gameObject()->SetActive(false);
    kit::LabelElement name = kit::Label(b, "", kit::TextStyle::Small).Anchors({0, 0.5f}, {1, 1}).Size(-12, 0);
    name.Align(ui::HAlign::Center).AutoSize().Color(pal.text);
    if (ui::Label* l = name.label()) Loc::Set(*l, ToolKey(tool));
    kit::Element def = kit::Rect(b, "Default").Anchors({0, 0}, {1, 0.5f}).Size(0, 0);
    kit::LabelElement count = kit::Label(def, "", kit::TextStyle::Number).Fill(ui::Padding{6, 6, 0, 4});
    count.Align(ui::HAlign::Center).AutoSize().Color(pal.action);
    // Shares the lower half of the button with the Default group above. RefreshToolButtons keeps
    // exactly one of the two active, depending on whether the tool has any uses left.
    kit::Element ad = kit::Rect(b, "Ad").Anchors({0, 0}, {1, 0.5f}).Size(0, 0);
    kit::LabelElement ad_count = kit::Label(ad, "", kit::TextStyle::Small).Anchors({0, 0}, {0.45f, 1}).Size(0, 0);
    ad_count.Align(ui::HAlign::Center).AutoSize().Color(pal.success);
    kit::LabelElement limit = kit::Label(ad, "", kit::TextStyle::Caption).Anchors({0.45f, 0}, {1, 1}).Size(-14, 0);  // clear of the rim
    limit.Align(ui::HAlign::Center).AutoSize().Color(pal.text_muted);
    ToolButton tb;
    tb.tool = tool;
    tb.button = b.button();
    tb.background = b.object()->GetComponent<ui::Image>();
    tb.name = name.label();
    tb.count = count.label();
    tb.ad_count = ad_count.label();
    tb.daily_limit = limit.label();
    tb.default_parent = def.object();
    tb.ad_parent = ad.object();
    v->tools_.push_back(tb);
    b.OnClick([self, tool] {
      if (DroneMiningView* view = self.get()) view->OnToolButton(tool);
    });
  }

  kit::ButtonElement autom = kit::Button(panel, "", kit::Accent::Gems).Name("AutoMine");
  v->auto_button_ = autom.button();
  // The caption stays empty here; RefreshAutoMineButton writes it on every Open and whenever
  // auto-mine or the boosts change.
  v->auto_text_ = autom.caption();
  // One line that shrinks: the button is one line tall.
  if (ui::Label* c = autom.caption()) kit::LabelElement(c->gameObject()).Wrap(false).AutoSize();
  v->auto_rect_ = autom.rect();
  autom.OnClick([self] {
    if (DroneMiningView* view = self.get()) view->OnAutoMineButton();
  });
  kit::LabelElement timer = kit::Label(panel, "", kit::TextStyle::Small).Name("LaserTimer");
  timer.Align(ui::HAlign::Center).AutoSize().Color(pal.text_muted);
  v->timer_text_ = timer.label();
  v->timer_rect_ = timer.rect();

  // The overlay that stops auto-mine: the whole screen, the picture still visible below it.
  kit::ImageElement stop = kit::Box(panel, pal.dim.WithAlpha(0.25f), "AutoMineStop").Fill(0);
  stop.Raycast(true);
  auto* stop_button = stop.object()->AddComponent<ui::Button>();
  // The button covers the whole screen, so a press tint would flash across the entire picture.
  stop_button->transition = ui::Transition::None;
  v->stop_button_ = stop_button;
  v->stop_overlay_ = stop.object();
  stop_button->onClick.Connect(static_cast<const Object*>(v), [self] {
    if (DroneMiningView* view = self.get())
      if (DroneMiningController* c = view->Controller()) c->StopAutoMine("tap");
  });
  stop.Active(false);
  // Back only emits the signal. Nothing here calls Close, so closing the screen is left to whoever
  // listens to BackRequested.
  v->back_->onClick.Connect(static_cast<const Object*>(v), [self] {
    if (DroneMiningView* view = self.get()) view->BackRequested.Emit();
  });
  panel.Active(false);
  return v;
}

ui::Label* DroneMiningView::MilestoneText() const {
  const MineMilestoneUI* badge = milestone_.get();
  return badge ? badge->AmountText.get() : nullptr;
}

// Null before the first Open and after Close, so callers check the result. The pointer refers into
// the world, so it is fetched anew for each use and not stored.
DroneMiningController* DroneMiningView::Controller() const {
  DroneMiningWorld* w = world_.get();
  return w ? &w->Controller() : nullptr;
}

void DroneMiningView::Open() {
  if (open_) return;
  // Checked before open_ is set: without settings the view stays closed and inactive, and a later
  // Open can try again.
  const DroneMiningConfig* config = DroneOmnium::Config();
  if (!config) {
    log::Error("DroneMiningView", "DroneMiningView: the drone-mining settings are not loaded.");
    return;
  }
  // Both the flag and the active object are needed before the calls at the end: UpdateUI and
  // TryCollectMilestones return at once while open_ is false, and a claim starts only when the
  // object is active in the hierarchy.
  open_ = true;
  gameObject()->SetActive(true);
  // Created on the first visit and kept, so later visits hand the same texture to each new world.
  if (!texture_) {
    texture_ = std::make_shared<RenderTexture>(RenderTextureSize, RenderTextureSize, 0);
    texture_->name = "DroneMiningRT";
  }
  DroneMiningServices services;
  services.warn = [](const std::string& key) {
    if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowWarning(Loc::Get(key));
  };
  world_ = DroneMiningWorld::Spawn(*config, std::move(services), texture_);
  if (ui::RawImage* raw = picture_.get()) raw->setTexture(texture_);
  session_started_ = Time::realtimeSinceStartup();
  // Taken before any tap can dig, so the report can set the depth before the visit against the
  // depth after it.
  session_depth_before_ = Controller()->GetCurrentDepth();
  session_ore_gained_ = session_ad_refills_ = 0;
  DroneSystem::MarkMiningEntered();
  AnalyticsEvents::FeatureUsed("drone_mining");
  Subscribe();
  if (GameObject* o = stop_overlay_.get()) o->SetActive(false);
  // No real size matches -1, so the ApplyLayout call below cannot take its unchanged-size shortcut
  // and places everything again.
  laid_out_ = {-1, -1};
  ApplyLayout();
  RefreshAutoMineButton();
  UpdateUI();
  TryCollectMilestones();
}

void DroneMiningView::Close() {
  if (!open_) return;
  // Cleared first, so a second call, such as the one from OnDestroy, returns at once, and handlers
  // that check the flag do nothing during the rest of the clean-up.
  open_ = false;
  ++visit_;
  Unsubscribe();
  StopFloats();
  // A claim cut short here loses only its animation: the hold affects what the counter shows, and
  // the omnium was already paid by ClaimPending.
  milestone_phase_ = MilestonePhase::Idle;
  omnium_held_ = milestone_paid_ = 0;
  if (GameObject* o = stop_overlay_.get()) o->SetActive(false);
  // The visit is reported after the clean-up, which settles a running tool into its counters.
  if (DroneMiningWorld* w = world_.get()) w->Close([this](const DroneMiningController& c) { ReportVisit(c); });
  world_ = {};
  gameObject()->SetActive(false);
}

void DroneMiningView::ReportVisit(const DroneMiningController& c) {
  DroneMiningVisit v;
  // Rounds to whole seconds, so 12.6 is reported as 13. The clamp keeps the value between 0 and
  // the largest 32-bit integer, so the cast cannot overflow.
  v.DurationSec = static_cast<std::int32_t>(
      std::lrint(std::clamp<double>(Time::realtimeSinceStartup() - session_started_, 0.0, 2147483647.0)));
  // The report joins two sources: tool use, auto-mine and omnium come from the controller's own
  // counters, while ore, ad refills, start time and starting depth were gathered by this view.
  v.LaserUsed = c.LaserUsed;
  v.MissileUsed = c.MissileUsed;
  v.NovaUsed = c.NovaUsed;
  v.OreGained = session_ore_gained_;
  v.DepthBefore = session_depth_before_;
  v.DepthAfter = c.GetCurrentDepth();
  v.MineLevelAfter = c.GetMineLevel();
  v.AdRefills = session_ad_refills_;
  v.AutoMineUsed = c.AutoMineUsed;
  v.AutoMineLasers = c.AutoMineLasersUsed;
  v.OmniumBlocks = c.OmniumBlocksBroken;
  v.OmniumGained = c.OmniumGained;
  AnalyticsEvents::DroneMiningSession(v);
}

void DroneMiningView::OnDestroy() {
  // Needed even when the owner never closed the screen, because the event handlers capture this
  // view by raw pointer and Close is what disconnects them. Ad flows are created on first use, so
  // some entries may be null.
  Close();
  for (auto& flow : ad_flows_)
    if (flow) flow->Dispose();
}

// Called once per Open and matched by Unsubscribe in Close. Without that pairing a second visit
// would handle each event twice and count the mined ore double.
void DroneMiningView::Subscribe() {
  subscriptions_.push_back(DroneMiningEvents::OmniumMined().Connect([this](Vec3 at, std::int32_t amount) {
    ShowOmniumFloat(at, amount);
  }));
  subscriptions_.push_back(DroneMiningEvents::OreMined().Connect([this](SpaceOreType ore, std::int32_t amount) {
    // Omnium is left out because the report carries it separately. The sum stops at the limit
    // instead of wrapping: with 2147483640 gained and 10 more mined, the total becomes 2147483647.
    if (ore != SpaceOreType::Omnium && amount > 0) session_ore_gained_ = session_ore_gained_ > INT32_MAX - amount ? INT32_MAX : session_ore_gained_ + amount;
    UpdateUI();
  }));
  subscriptions_.push_back(DroneMiningEvents::LaserCountChanged().Connect([this](std::int32_t) { RefreshToolButtons(); }));
  subscriptions_.push_back(DroneMiningEvents::ToolActionCompleted().Connect([this] { UpdateUI(); }));
  // Depth is what brings new mine levels, so each change also looks for a milestone to pay.
  subscriptions_.push_back(DroneMiningEvents::DepthChanged().Connect([this](std::int32_t) {
    UpdateUI();
    TryCollectMilestones();
  }));
  // A drone-mining offer granted while the screen is open unlocks auto-mine at once.
  subscriptions_.push_back(PlayerData::BoostChanged.Connect([this] { RefreshAutoMineButton(); }));
  subscriptions_.push_back(DroneMiningEvents::AutoMineStateChanged().Connect([this](bool running) {
    if (GameObject* o = stop_overlay_.get()) o->SetActive(running && open_);
    RefreshAutoMineButton();
    UpdateUI();
  }));
}

void DroneMiningView::Unsubscribe() {
  for (Connection& c : subscriptions_) c.Disconnect();
  subscriptions_.clear();
}

// Turns a screen position into 0..1 across the picture; uv is written only when the result is
// true. The local point is relative to the pivot, so the rectangle's own corner is subtracted: in
// a 400-wide picture whose rectangle starts at -200, a local x of 100 gives 300 / 400 = 0.75.
bool DroneMiningView::UvOfScreen(Vec2 screen, Vec2& uv) const {
  const ui::RawImage* raw = picture_.get();
  if (!raw || !world_) return false;
  const ui::RectTransform* rt = raw->rectTransform();
  const ui::Canvas* canvas = raw->canvas();
  // An overlay canvas is drawn straight in screen space, so the conversion gets no camera; the
  // other modes need the canvas's camera.
  const Camera* cam = canvas && canvas->EffectiveMode() != ui::RenderMode::ScreenSpaceOverlay ? canvas->worldCamera() : nullptr;
  Vec2 local;
  if (!ui::ScreenPointToLocalPointInRectangle(rt, screen, cam, &local)) return false;
  const Rect r = rt->rect();
  if (r.width <= 0 || r.height <= 0) return false;
  uv = {(local.x - r.x) / r.width, (local.y - r.y) / r.height};
  return true;
}

void DroneMiningView::PressPicture(Vec2 uv) {
  if (DroneMiningWorld* w = world_.get(); open_ && w) w->ShowPress(w->CellAtViewport(uv));
}

void DroneMiningView::ReleasePicture() {
  if (DroneMiningWorld* w = world_.get()) w->HidePress();
}

void DroneMiningView::ShowOmniumFloat(Vec3 world, std::int32_t amount) {
  ui::RawImage* raw = picture_.get();
  if (!open_ || !world_ || !raw) return;
  FloatingAmount* f = nullptr;
  // A hidden label is reused first, and a new one is made only when all are still rising, so the
  // pool grows to the largest number shown at once.
  for (FloatingAmount& e : floats_)
    if (e.label && !e.label->gameObject()->activeSelf()) {
      f = &e;
      break;
    }
  if (!f) {
    kit::LabelElement l = kit::Label(raw->transform(), "", kit::TextStyle::Number).Name("OmniumFloat");
    l.Anchors({0, 0}, {0, 0}).Size(160, 44).Align(ui::HAlign::Center).Wrap(false);
    l.Color(MiningLook::OreColor(SpaceOreType::Omnium));
    if (ui::Label* label = l.label()) label->raycastTarget = false;
    floats_.push_back({l.label(), {}, 0});
    f = &floats_.back();
  }
  f->world = world;
  f->age = 0;
  ui::Label* label = f->label.get();
  Loc::SetText(*label, "+" + std::to_string(amount));
  label->gameObject()->SetActive(true);
  label->transform()->SetAsLastSibling();
  // A step of zero seconds puts the new amount at its block with its starting scale and full
  // opacity right away, without ageing the others. Otherwise a reused label would show its old
  // position and faded colour until the next Update.
  StepFloats(0);
}

void DroneMiningView::StepFloats(float dt) {
  ui::RawImage* raw = picture_.get();
  DroneMiningWorld* w = world_.get();
  if (!raw || !w) return;
  const Rect r = raw->rectTransform()->rect();
  // The lower bound keeps the division below away from zero if the lifetime is ever set to
  // nothing.
  const float life = std::max(0.1f, OmniumFloatSeconds);
  for (FloatingAmount& f : floats_) {
    ui::Label* label = f.label.get();
    if (!label || !label->gameObject()->activeSelf()) continue;
    f.age += dt;
    const float t = std::min(f.age / life, 1.0f);
    if (f.age >= life) {
      label->gameObject()->SetActive(false);
      continue;
    }
    // The block's world position is projected again at each step, so the amount stays over its
    // block when the view of the world moves.
    const Vec2 vp = w->ViewportOf(f.world);
    // The rise is fast at first and slows to a stop: halfway through its life the amount has
    // covered 22 * 0.75 = 16.5 units.
    const float rise = OmniumFloatRise * (1 - (1 - t) * (1 - t));
    label->rectTransform()->setAnchoredPosition({vp.x * r.width, vp.y * r.height + rise});
    // Grows from 0.6 to full size in the first fifth of its life; at t = 0.1 the scale is 0.8.
    const float scale = 0.6f + 0.4f * std::min(1.0f, 5 * t);
    label->transform()->setLocalScale({scale, scale, 1});
    Color c = label->color();
    // Fully opaque until 55 percent of its life, then fades evenly to nothing; at t = 0.775 the
    // alpha is 0.5.
    c.a = t < 0.55f ? 1.0f : 1.0f - (t - 0.55f) / 0.45f;
    label->setColor(c);
  }
}

void DroneMiningView::StopFloats() {
  for (FloatingAmount& f : floats_)
    if (ui::Label* l = f.label.get()) l->gameObject()->SetActive(false);
}

void DroneMiningView::TapPicture(Vec2 uv) {
  DroneMiningWorld* w = world_.get();
  if (!open_ || !w) return;
  w->Controller().OnBlockTapped(w->CellAtViewport(uv));
  UpdateUI();
}

// A tool with uses left is selected. An empty one is refilled if today's allowance permits,
// directly for players with no ads and otherwise after a rewarded ad; with the allowance spent,
// the tap does nothing.
void DroneMiningView::OnToolButton(DroneMiningToolType tool) {
  DroneMiningController* c = Controller();
  if (!open_ || !c) return;
  if (c->GetToolCount(tool) >= 1) {
    c->SelectTool(tool);
    RefreshToolButtons();
    return;
  }
  if (c->GetRemainingAdCount(tool) < 1) return;
  if (PlayerData::HasNoAds()) {
    GrantRefill(tool);
    return;
  }
  // The enum value is the index, so the tools' values must stay below the array's three slots. The
  // flow is made on the first request and reused afterwards.
  auto& flow = ad_flows_[static_cast<std::size_t>(tool)];
  if (!flow) flow = std::make_unique<ads::RewardedAdFlow>(AdTypeOf(tool));
  Ref<DroneMiningView> self(this);
  flow->TryStart([self, tool] {
    if (DroneMiningView* v = self.get()) v->GrantRefill(tool);
  }, nullptr);
}

void DroneMiningView::GrantRefill(DroneMiningToolType tool) {
  DroneMiningController* c = Controller();
  // A reward landing after the screen closed has no visit to pay into.
  if (!open_ || !c) return;
  // Both the ad path and the no-ads path end here, so a refill without an ad uses up the daily
  // allowance too. The refilled tool is selected at once, sparing the player a second tap.
  ++session_ad_refills_;
  c->IncrementAdDailyCount(tool);
  c->AddToolCount(tool, c->GetAdRewardCount(tool));
  c->SelectTool(tool);
  UpdateUI();
}

void DroneMiningView::OnAutoMineButton() {
  DroneMiningController* c = Controller();
  if (!open_ || !c) return;
  if (c->IsAutoMining()) {
    c->StopAutoMine("tap");
    return;
  }
  // Auto-mine comes with either drone-mining offer: a tap without one offers the small one.
  if (!DroneSystem::IsAutoMineUnlocked()) {
    // The offer opens only when its popup is live; otherwise the player gets a warning that
    // auto-mine is locked.
    if (auto* popups = gameui::GamePopupController::Instance()) {
      if (popups->IsLive(monetisation::kOfferPopupId)) monetisation::OpenOfferPopup(*popups, OfferPopupKind::DroneMiningOffer, "auto_mine", {}, false);
      else popups->ShowWarning(Loc::Get("Messages.Mining.AutoMineLocked"));
    }
    return;
  }
  Ref<DroneMiningView> self(this);
  // The popup can outlast the visit, so its answer is checked against the view, open_ and the
  // controller before auto-mine starts with the chosen mask.
  AutoMinePopup::Show([self](std::int32_t off_mask) {
    DroneMiningView* v = self.get();
    if (DroneMiningController* ctl = v && v->open_ ? v->Controller() : nullptr) ctl->StartAutoMine(off_mask);
  });
}

void DroneMiningView::RefreshAutoMineButton() {
  DroneMiningController* c = Controller();
  const bool running = open_ && c && c->IsAutoMining();
  const bool locked = !DroneSystem::IsAutoMineUnlocked();
  // Running takes priority over locked, so a run in progress always shows how to stop it. The lock
  // icon appears only when auto-mine is neither running nor unlocked.
  SetText(auto_text_, running  ? Loc::Get("UI.Drones.AutoMineTapToStop")
                      : locked ? kit::SpriteTag(kIconLock) + " " + Loc::Get("UI.Drones.AutoMine")
                               : Loc::Get("UI.Drones.AutoMine"));
}

void DroneMiningView::RefreshTimer() {
  DroneMiningController* c = Controller();
  if (!timer_text_ || !c) return;
  // Due lasers are credited before the remaining time is read, so the countdown refers to the next
  // laser still to come. When less than one second is reported, the text is blank.
  c->RegenerateLasers();
  const std::int32_t s = c->GetSecondsUntilNextLaser();
  SetText(timer_text_, s < 1 ? std::string() : Loc::Get("UI.Drones.MiningNextLaser", Loc::Duration(s, 2, false, true)));
}

void DroneMiningView::RefreshToolButtons() {
  DroneMiningController* c = Controller();
  if (!c) return;
  const kit::Palette& pal = Th().palette;
  for (ToolButton& tb : tools_) {
    const std::int32_t n = c->GetToolCount(tb.tool);
    // One use or more shows the count; none shows the ad group with the reward size and the
    // refills left today.
    if (GameObject* o = tb.default_parent.get()) o->SetActive(n >= 1);
    if (GameObject* o = tb.ad_parent.get()) o->SetActive(n < 1);
    if (ui::Image* bg = tb.background.get()) {
      // Through the button's themed colours, so its press and disabled looks stay on top.
      const Color look = n >= 1 && tb.tool == c->SelectedTool() ? pal.action.WithAlpha(0.45f) : pal.raised;
      if (auto* themed = bg->GetComponent<kit::ThemedControl>())
        themed->SetColor(bg, look);
      else
        bg->setColor(look);
    }
    if (n >= 1) {
      // Only the laser shows its maximum: 3 lasers out of 5 read as 3/5, while 3 drill missiles
      // read as 3.
      SetText(tb.count, tb.tool == DroneMiningToolType::Laser ? std::to_string(n) + "/" + std::to_string(c->GetMaxLaserCount())
                                                               : std::to_string(n));
    } else {
      const std::int32_t left = c->GetRemainingAdCount(tb.tool);
      // The reward size is blanked once no refill is left, while the remaining and daily figures
      // stay visible, for example 0/3.
      SetText(tb.ad_count, left >= 1 ? "x" + std::to_string(c->GetAdRewardCount(tb.tool)) : std::string());
      const std::string glyph = PlayerData::HasNoAds() ? "" : kit::SpriteTag(kIconPlay) + " ";
      SetText(tb.daily_limit, glyph + std::to_string(left) + "/" + std::to_string(c->GetDailyAdLimit(tb.tool)));
    }
  }
  RefreshTimer();
}

// Redraws the ore counters, depth, level, progress bar and tool buttons from the controller's
// current state. Handlers can call it as often as they like, since it keeps no running totals of
// its own.
void DroneMiningView::UpdateUI() {
  DroneMiningController* c = Controller();
  if (!open_ || !c) return;
  RefreshOreCounters();
  const std::int32_t depth = c->GetCurrentDepth(), level = c->GetMineLevel();
  SetText(depth_text_, Loc::Get("UI.Drones.MiningDepth", depth));
  SetText(level_text_, Loc::Get("Common.LevelDot", level));
  const DroneMiningConfig* cfg = c->Config();
  const std::int32_t start = cfg ? cfg->GetDepthForMineLevelStart(level) : 0;
  const std::int32_t span = cfg ? cfg->GetDepthPerLevelForMineLevel(level) : 0;
  // Progress within the current mine level: with a level starting at depth 20 and spanning 10,
  // depth 24 fills 0.4 and the text reads 24/30. Without settings the span is 0, which gives an
  // empty bar instead of a division by zero.
  const float fill = span < 1 ? 0.0f : std::clamp(static_cast<float>(depth - start) / static_cast<float>(span), 0.0f, 1.0f);
  // The minimum scale keeps a sliver of the bar visible at the start of a level.
  if (ui::Image* f = depth_fill_.get()) f->transform()->setLocalScale({std::max(fill, 0.039f), 1, 1});
  SetText(depth_fill_text_, std::to_string(depth) + "/" + std::to_string(start + span));
  RefreshToolButtons();
}

void DroneMiningView::RefreshOreCounters() {
  DroneMiningController* c = Controller();
  if (!open_ || !c) return;
  for (OreCounter& oc : counters_) {
    // The controller's total already includes omnium from a milestone that is still flying. With
    // 50 owned and 20 held, the counter shows 30 and climbs as the icons land.
    std::int32_t n = std::max(c->GetOreCount(oc.ore), 0);
    // Omnium a milestone paid shows as its icons land.
    if (oc.ore == SpaceOreType::Omnium) n = std::max(n - omnium_held_, 0);
    SetText(oc.text, std::to_string(n));
  }
}

// Prefers the omnium icon and falls back to its text. Null when neither exists, so
// PunchOmniumCounter checks before using it.
ui::RectTransform* DroneMiningView::OmniumTarget() const {
  for (const OreCounter& oc : counters_) {
    if (oc.ore != SpaceOreType::Omnium) continue;
    if (ui::RectTransform* icon = oc.icon.get()) return icon;
    if (ui::Label* l = oc.text.get()) return l->rectTransform();
  }
  return nullptr;
}

void DroneMiningView::PunchOmniumCounter() {
  if (ui::RectTransform* t = OmniumTarget()) kit::Punch(t->transform());
}

void DroneMiningView::ShowNextMilestone() {
  const std::int32_t next_level = DroneMiningSave::Get().MineLevel + 1;
  if (MineMilestoneUI* badge = milestone_.get()) badge->Show(MineMilestones::RewardFor(next_level), next_level);
}

void DroneMiningView::TryCollectMilestones() {
  // A milestone reached during a running claim is not lost by returning here: the landing phase
  // looks for pending ones again before it goes idle.
  if (!open_ || milestone_phase_ != MilestonePhase::Idle) return;
  if (MineMilestones::HasPending() && gameObject()->activeInHierarchy()) {
    milestone_phase_ = MilestonePhase::Claim;
    // Runs the claim phase at once, so the payment does not wait for the next Update.
    StepMilestone(0);
    return;
  }
  ShowNextMilestone();
}

// The claim, a step a frame: pay what is pending (held back from the counter), a beat, the icons
// flying to the omnium counter, then the next pending claim or the next level's reward.
void DroneMiningView::StepMilestone(float dt) {
  switch (milestone_phase_) {
    case MilestonePhase::Idle: return;
    case MilestonePhase::Claim: {
      // Leaving the switch leads to the shared ending below, which returns to idle and shows the
      // next level's reward; the returns in the other branches keep the claim going.
      if (!open_ || !MineMilestones::HasPending()) break;
      std::int32_t last = 0;
      const std::int32_t paid = MineMilestones::ClaimPending(last);
      if (paid <= 0) return;  // looked at again next frame
      milestone_paid_ = paid;
      if (MineMilestoneUI* badge = milestone_.get()) {
        badge->Show(paid);
        badge->PlayReached();
      }
      // The hold is raised before the counters are refreshed; the other way round, the new total
      // would flash up before the icons fly. The sum is capped at the 32-bit limit.
      omnium_held_ = omnium_held_ > INT32_MAX - paid ? INT32_MAX : omnium_held_ + paid;
      RefreshOreCounters();
      milestone_beat_left_ = MilestoneReachedBeat;
      milestone_phase_ = MilestonePhase::Beat;
      return;
    }
    case MilestonePhase::Beat: {
      milestone_beat_left_ -= dt;
      if (milestone_beat_left_ > 0) return;
      const std::int32_t paid = milestone_paid_;
      // Cleared before the flight starts, so a completion reported during the PlayTo call itself
      // is not overwritten.
      milestone_landed_ = false;
      Ref<DroneMiningView> self(this);
      // The visit number is captured by both callbacks. If the screen is closed and reopened
      // during the flight, the numbers differ and the old icons leave the new visit's counter
      // alone.
      const std::uint32_t visit = visit_;
      auto landed = [self, visit](std::int64_t chunk) {
        DroneMiningView* v = self.get();
        if (!v || v->visit_ != visit) return;
        // Each landing releases its share of the hold: with 20 held, a chunk of 5 leaves 15 and
        // the counter rises by 5. The floor at zero covers a chunk larger than what is still held.
        v->omnium_held_ = static_cast<std::int32_t>(std::max<std::int64_t>(v->omnium_held_ - chunk, 0));
        v->RefreshOreCounters();
        v->PunchOmniumCounter();
      };
      auto done = [self, visit] {
        if (DroneMiningView* v = self.get(); v && v->visit_ == visit) v->milestone_landed_ = true;
      };
      MineMilestoneUI* badge = milestone_.get();
      const bool flying = badge && widgets::GemFlyFx::PlayTo(badge->FlyOriginScreen(), OmniumTarget(),
                                                             MiningLook::FlyingOmnium(), paid, landed, done);
      // With no badge or no flight started, no landing will ever be reported, so this claim's
      // share of the hold is released now and the phase counts as landed.
      if (!flying) {
        omnium_held_ = std::max(omnium_held_ - paid, 0);
        RefreshOreCounters();
        milestone_landed_ = true;
      }
      if (badge) badge->PlayCollected();
      // Measured in unscaled time, so the wait also ends when game time is slowed or stopped.
      milestone_give_up_ = Time::unscaledTime() + MilestoneFlightTimeout;
      milestone_phase_ = MilestonePhase::Landing;
      return;
    }
    case MilestonePhase::Landing:
      if (!milestone_landed_ && Time::unscaledTime() < milestone_give_up_) return;
      // The flight ran out of time, so the whole hold is dropped and the counter jumps to the real
      // total.
      if (!milestone_landed_) {
        omnium_held_ = 0;
        RefreshOreCounters();
      }
      // Set ahead of the check so that, with another milestone pending, the return resumes at the
      // claim on the next frame.
      milestone_phase_ = MilestonePhase::Claim;
      if (open_ && MineMilestones::HasPending()) return;
      break;
  }
  milestone_phase_ = MilestonePhase::Idle;
  if (!open_) return;
  ShowNextMilestone();
  if (MineMilestoneUI* badge = milestone_.get()) badge->PlayAppear();
}

bool DroneMiningView::ApplyLayout() {
  ui::RectTransform* root = root_rect_.get();
  if (!root) return false;
  const Vec2 size = root->size();
  // Called every frame, so a change under half a unit in both directions skips the placing but
  // still gives the same answer. A 1200 by 1000 screen is wide, since 1200 exceeds 1100; 1050 by
  // 1000 is not.
  if (std::fabs(size.x - laid_out_.x) < 0.5f && std::fabs(size.y - laid_out_.y) < 0.5f) return size.x > size.y * 1.1f;
  laid_out_ = size;
  const kit::Spacing& sp = Th().spacing;
  const float m = sp.m, W = size.x, H = size.y;
  const bool wide = W > H * 1.1f;
  const float header = 72;
  Place(back_rect_, m, m, 150, header);
  // The title gets what is left between the 150-wide back button and the 170-wide milestone badge,
  // but at least 120.
  Place(title_rect_, m + 150 + sp.s, m, std::max(120.0f, W - 2 * m - 150 - 170 - 2 * sp.s), header);
  Place(milestone_rect_, W - m - 170, m + 8, 170, header - 16);
  if (!wide) {
    float y = m + header + sp.s;
    Place(counters_rect_, m, y, W - 2 * m, 52);
    y += 52 + sp.s;
    Place(depth_rect_, m, y, W - 2 * m, 44);
    y += 44 + sp.s;
    // The room kept free below the picture for the tools, the auto-mine button, the timer and the
    // margin. A change to the heights placed further down has to be made here as well.
    const float bottom = 96 + sp.s + sp.button_height + sp.s + 40 + m;
    // The picture is a square limited by the width or the remaining height, and never under 100.
    // If 500 is left and the width allows 400, the square is 400 and the 100 to spare moves it
    // down by 50.
    const float side = std::max(100.0f, std::min(W - 2 * m, H - y - bottom));
    // A tall screen keeps the picture and its controls together in the middle of what is left.
    y += std::max(0.0f, (H - y - bottom - side) * 0.5f);
    Place(picture_rect_, (W - side) * 0.5f, y, side, side);
    y += side + sp.s;
    Place(tools_rect_, m, y, W - 2 * m, 96);
    y += 96 + sp.s;
    Place(auto_rect_, (W - 360) * 0.5f, y, 360, sp.button_height);
    y += sp.button_height + 4;
    Place(timer_rect_, m, y, W - 2 * m, 40);
  } else {
    // The square may take the full height inside the margins but at most half the width, which
    // leaves the other half for the controls.
    const float side = std::max(100.0f, std::min(H - 2 * m, W * 0.5f));
    Place(picture_rect_, m, (H - side) * 0.5f, side, side);
    const float x = m + side + sp.l, cw = W - x - m;
    // The total height of the control column, used to centre it. Its terms follow the steps of y
    // below one by one, so both have to change together.
    const float column = header + sp.s + 52 + sp.s + 44 + sp.l + 96 + sp.s + sp.button_height + 4 + 40;
    float y = std::max(m, (H - column) * 0.5f);
    // Replaces the header positions set above for both layouts: in the wide one, back, title and
    // badge sit at the top of the right column.
    Place(back_rect_, x, y, 150, header);
    Place(title_rect_, x + 150 + sp.s, y, std::max(120.0f, cw - 150 - 170 - 2 * sp.s), header);
    Place(milestone_rect_, x + cw - 170, y + 8, 170, header - 16);
    y += header + sp.s;
    Place(counters_rect_, x, y, cw, 52);
    y += 52 + sp.s;
    Place(depth_rect_, x, y, cw, 44);
    y += 44 + sp.l;
    Place(tools_rect_, x, y, cw, 96);
    y += 96 + sp.s;
    Place(auto_rect_, x + (cw - 360) * 0.5f, y, 360, sp.button_height);
    y += sp.button_height + 4;
    Place(timer_rect_, x, y, cw, 40);
  }
  return wide;
}

void DroneMiningView::Update() {
  // Nothing runs while closed, so a claim or a floating amount cannot advance without a world.
  if (!open_) return;
  ApplyLayout();
  StepFloats(Time::deltaTime());
  StepMilestone(Time::deltaTime());
  timer_accumulator_ += Time::deltaTime();
  // Refreshing about once a second is enough for a countdown in whole seconds. It also credits
  // lasers that came due while the player did nothing.
  if (timer_accumulator_ >= TimerUpdateInterval) {
    timer_accumulator_ = 0;
    RefreshTimer();
  }
}

}  // namespace orv::drones
