/*
 * Draws the quest screens from views pulled out of QuestSystem and sends claims back to it.
 * Opening the popup sorts today's task ids and the visible achievements once, hands the counts to
 * two recycled-row lists, and lets the list callbacks bind rows by index. A row keeps just its id
 * and asks for a fresh view at each bind and click, so progress is not cached here. Signals from
 * the metrics and the quest system rebind rows and badges while the popup lives. The widgets are
 * built in code: a component is added first and its references are filled afterwards, so code that
 * runs early has to tolerate empty references.
 */
#include "game/progression/quests/daily_quest_popup.h"

#include <algorithm>
#include <cmath>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/progression/quests/quest_system.h"
#include "game/seams/popup_hooks.h"
#include "game/state/metrics.h"
#include "game/state/notation.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup_panel_fit.h"
#include "game/ui/scroll_cue.h"
#include "game/ui/widgets/flying_icon_animator.h"
#include "game/ui/widgets/pointers.h"
#include "game/ui/widgets/virtual_scroll_list.h"

namespace orv::progression {

namespace kit = ui::kit;
using widgets::NotificationType;
using widgets::NotificationUI;
using widgets::VirtualScrollList;

// ---- texts ---------------------------------------------------------------------------------------

const QuestFormat::Keys& QuestFormat::KeysOf(KeyCache& cache, const std::string& prefix, const std::string& id) {
  // Builds the two text keys of an id once and reuses them: prefix "Quests.Daily." and id "abc"
  // give "Quests.Daily.abc.Name" and "Quests.Daily.abc.Desc". The cache is looked up by id alone,
  // so one cache must always be used with the same prefix. The returned reference survives later
  // insertions, because unordered_map does not move its elements when it grows.
  auto it = cache.find(id);
  if (it == cache.end()) it = cache.emplace(id, Keys{prefix + id + ".Name", prefix + id + ".Desc"}).first;
  return it->second;
}

std::string QuestFormat::DailyName(const DailyQuestDef& def) {
  return Loc::Get(KeysOf(DailyKeys, "Quests.Daily.", def.TaskId).first);
}

std::string QuestFormat::DailyDescription(const DailyQuestDef& def) {
  return Loc::Get(KeysOf(DailyKeys, "Quests.Daily.", def.TaskId).second, ThresholdArg(def.MetricKey, def.Threshold));
}

// The key belongs to the group, so all tiers share one name text and differ by the tier number
// passed as its argument.
std::string QuestFormat::AchievementName(const AchievementDef& def, const AchievementTierDef& tier) {
  return Loc::Get(KeysOf(AchievementKeys, "Quests.Achievement.", def.GroupId).first, tier.Tier);
}

// As with the name, one text serves the whole group; the tier's threshold fills it in.
std::string QuestFormat::AchievementDescription(const AchievementDef& def, const AchievementTierDef& tier) {
  return Loc::Get(KeysOf(AchievementKeys, "Quests.Achievement.", def.GroupId).second,
                  ThresholdArg(def.MetricKey, tier.Threshold));
}

// For this one metric the threshold is a rarity index and is shown as the rarity's name. The
// fraction is dropped and the index is held between 0 and Ultimate, so 2.7 reads as rarity 2 and
// -1 as rarity 0. Other metrics show the threshold as a number.
std::string QuestFormat::ThresholdArg(const std::string& metric_key, double threshold) {
  if (metric_key == "max_skill_rarity") {
    const int r = std::clamp(static_cast<int>(threshold), 0, static_cast<int>(Rarity::Ultimate));
    return Loc::RarityName(static_cast<Rarity>(r));
  }
  return Amount(threshold);
}

// Negative values are shown as 0.
std::string QuestFormat::Amount(double value) {
  return Methods::NotateInt(BigDouble(std::max(0.0, value)), 2);
}

// The cap applies only to a positive target: 350 of 300 shows the amounts 300/300, while with a
// target of 0 the current value is shown as it is.
std::string QuestFormat::Progress(double current, double target) {
  const double shown = target > 0 && current > target ? target : current;
  return Amount(shown) + "/" + Amount(target);
}

// A target of zero or less would make the division meaningless, so any progress counts as full and
// none as empty. Otherwise 30 of 120 gives 0.25 and 150 of 120 is held at 1.
float QuestFormat::Fraction(double current, double target) {
  if (target <= 0) return current > 0 ? 1.0f : 0.0f;
  return static_cast<float>(std::clamp(current / target, 0.0, 1.0));
}

std::string QuestReward::GemText(std::int32_t reward, ui::Label* label) {
  // Every label draws from the shared icon sheet, where the gem has its own glyph; the registry's
  // index belongs to an atlas this build does not have.
  (void)label;
  return std::to_string(reward) + kit::SpriteTag(kIconGem);
}

// ---- rows ----------------------------------------------------------------------------------------

namespace {

void SetText(const Ref<ui::Label>& l, const std::string& s) {
  if (ui::Label* label = l.get()) Loc::SetText(*label, s);
}

// The bar is scaled along x instead of resized, so f has to be in 0 to 1 to stay inside the track.
void SetFill(const Ref<ui::RectTransform>& fill, float f) {
  if (ui::RectTransform* r = fill.get()) r->transform()->setLocalScale({f, 1, 1});
}

// The claim button's face: a live accent when claimable, the disabled look otherwise.
template <class Row>
void BindClaim(Row& row, bool claimable, std::int32_t reward) {
  // Serves both row types, which works because they use the same member names for the button,
  // images, sprites and badge.
  if (ui::Button* b = row.ClaimButton.get()) b->setInteractable(claimable);
  auto pick = [claimable](const Ref<ui::Image>& img, const SpritePtr& on, const SpritePtr& off) {
    const SpritePtr& s = claimable ? on : off;
    // A missing sprite leaves the image as it is. The rows built below set none of these sprites,
    // so their claim state shows through the button's interactable state and the badge.
    if (ui::Image* i = img.get(); i && s) i->setSprite(s);
  };
  pick(row.ClaimButtonImage, row.ClaimableSprite, row.DisabledSprite);
  pick(row.BackgroundImage, row.BackgroundClaimableSprite, row.BackgroundDisabledSprite);
  if (NotificationUI* n = row.Notification.get()) {
    n->SetType(NotificationType::Notification);
    n->EnableNotification(claimable);
  }
  if (ui::Label* l = row.ClaimButtonText.get()) Loc::SetText(*l, QuestReward::GemText(reward, l));
}

// The gems start at the claim button, or at the row itself when it has no button.
ui::RectTransform* FlySource(ui::Button* button, Component* row) {
  if (button) return button->GetComponent<ui::RectTransform>();
  return row->GetComponent<ui::RectTransform>();
}

}  // namespace

// Runs again whenever the list reuses the row for another task, so it sets each visible part anew.
// The id is stored first because the click handler works from it; an unknown id returns before the
// visuals are touched.
void DailyQuestElementUI::Bind(const std::string& task_id) {
  task_id_ = task_id;
  const DailyView v = QuestSystem::GetDailyView(task_id);
  if (!v.Def) return;
  SetText(NameText, QuestFormat::DailyName(*v.Def));
  SetText(DescriptionText, QuestFormat::DailyDescription(*v.Def));
  SetText(ProgressText, QuestFormat::Progress(v.Current, v.Target));
  SetFill(ProgressFill, QuestFormat::Fraction(v.Current, v.Target));
  if (GameObject* m = ClaimedMark.get()) m->SetActive(v.Claimed);
  // The handler reads the stored id when clicked, so it acts on the task the row shows at that
  // moment.
  if (ui::Button* b = ClaimButton.get()) kit::Rebind(b->onClick, this, [this] { OnClaimClicked(); });
  BindClaim(*this, v.Claimable, v.Def->GemReward);
}

void DailyQuestElementUI::OnClaimClicked() {
  const DailyView v = QuestSystem::GetDailyView(task_id_);
  // Read before the claim so the animation has its amount whatever the claim changes in the view.
  const std::int32_t reward = v.Def ? v.Def->GemReward : 0;
  // The quest system decides whether the claim counts. When it refuses, no gems fly and the row
  // stays as it was.
  if (!QuestSystem::ClaimDaily(task_id_)) return;
  if (reward > 0) widgets::GemFlyFx::PlayFrom(FlySource(ClaimButton.get(), this), reward);
  Bind(task_id_);
}

// A null definition empties the stored group id, which makes later clicks on the row do nothing.
void AchievementElementUI::Bind(const AchievementDef* def) {
  group_id_ = def ? def->GroupId : std::string();
  const AchievementView v = QuestSystem::GetAchievementView(def);
  if (!def || def->Tiers.empty()) return;
  // A finished group keeps showing its last tier, an unfinished one its active tier. With neither,
  // the row falls back to the group id as its name, an empty description and a reward of 0.
  const AchievementTierDef* shown = v.FullyComplete ? &def->Tiers.back() : v.ActiveTier;
  SetText(NameText, shown ? QuestFormat::AchievementName(*def, *shown) : def->GroupId);
  SetText(DescriptionText, shown ? QuestFormat::AchievementDescription(*def, *shown) : std::string());
  SetText(ProgressText, v.FullyComplete ? Loc::Get("Common.Max") : QuestFormat::Progress(v.Current, v.Target));
  SetFill(ProgressFill, v.FullyComplete ? 1.0f : QuestFormat::Fraction(v.Current, v.Target));
  // With 3 tiers, 1 claimed and tier index 1 active, dot 0 gets the done colour, dot 1 the current
  // one, dot 2 the not-done one, and dots 3 and 4 are hidden. The claimed test comes first, so a
  // claimed tier never shows as current.
  for (std::size_t i = 0; i < Dots.size(); ++i) {
    ui::Image* dot = Dots[i].get();
    if (!dot) continue;
    const auto n = static_cast<std::int32_t>(i);
    dot->gameObject()->SetActive(n < v.TiersCount);
    dot->setColor(n < v.ClaimedTier ? DoneColor : n == v.ActiveTierIndex ? CurrentColor : NotDoneColor);
  }
  if (GameObject* m = CompletedMark.get()) m->SetActive(v.FullyComplete);
  if (ui::Button* b = ClaimButton.get()) kit::Rebind(b->onClick, this, [this] { OnClaimClicked(); });
  BindClaim(*this, v.Claimable, shown ? shown->GemReward : 0);
}

void AchievementElementUI::OnClaimClicked() {
  if (group_id_.empty()) return;
  const QuestConfig* cfg = QuestSystem::Config();
  // The definition is looked up again by group id, so the row holds no pointer into the
  // configuration between clicks.
  const AchievementDef* def = cfg ? cfg->FindAchievement(group_id_) : nullptr;
  const AchievementView v = QuestSystem::GetAchievementView(def);
  // Taken before the claim, since afterwards the view may name the next tier with a different
  // reward.
  const std::int32_t reward = v.ActiveTier ? v.ActiveTier->GemReward : 0;
  if (!QuestSystem::ClaimAchievement(group_id_)) return;
  if (reward > 0) widgets::GemFlyFx::PlayFrom(FlySource(ClaimButton.get(), this), reward);
  // Binding again moves the row on to the state after the claim, such as the next tier's texts and
  // dots.
  Bind(def);
}

// ---- built look ----------------------------------------------------------------------------------

namespace {

// Shared by the lists' layout and the slot of the complete-all row; the fixed offsets in BuildRow
// are laid out for this height.
constexpr float kRowHeight = 132;
// Dots are created once per row template, so a group with more than five tiers shows only its
// first five.
constexpr int kMaxDots = 5;

// Both sprites are the same knob, so the badge looks alike whichever notification type is set. The
// offset counts from the parent's top right corner.
NotificationUI* MakeBadge(kit::Parent parent, Vec2 pos) {
  const kit::Theme& th = kit::Theme::Current();
  auto badge = kit::Image(parent, th.KnobSprite(), th.palette.warning, "Badge").Anchor({1, 1}).Size(34, 34).Pos(pos.x, pos.y);
  kit::Label(badge, "!", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(th.palette.text);
  auto* n = badge.object()->AddComponent<NotificationUI>();
  n->image = badge.image();
  n->notificationSprite = th.KnobSprite();
  n->adSprite = th.KnobSprite();
  return n;
}

// Carries the raw pointers of a freshly built row to the template function, which stores them in
// the component's references. The dots stay empty for a daily row.
struct RowParts {
  GameObject* root = nullptr;
  ui::Image* background = nullptr;
  ui::Label *name = nullptr, *desc = nullptr, *progress = nullptr, *claim_text = nullptr;
  ui::Button* claim = nullptr;
  ui::Image* claim_image = nullptr;
  NotificationUI* badge = nullptr;
  ui::RectTransform* fill = nullptr;
  GameObject* mark = nullptr;
  std::vector<Ref<ui::Image>> dots;
};

// One row: the texts on the left over a progress bar, the claim button on the right; achievements
// add a dot per tier above the button.
RowParts BuildRow(kit::Parent parent, bool achievement) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  RowParts p;
  kit::ImageElement card = kit::Card(parent, achievement ? "AchievementRow" : "DailyRow");
  p.root = card.object();
  p.background = card.image();
  kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
  // The anchors span the card, so a negative width is measured off the card's own: 252 is the 24
  // left margin, a gap of 28, the 180 wide button and its 20 right margin. Changing the button's
  // width means changing this and the description below.
  name.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-252, 40).Pos(24, -12).Align(ui::HAlign::Left).AutoSize();
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  desc.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-252, 34).Pos(24, -52).Align(ui::HAlign::Left).Color(pal.text_muted).AutoSize();
  kit::ImageElement track = kit::Box(card, pal.panel, "ProgressTrack");
  // The track starts 24 from the left and ends 400 short of the card's right edge. The progress
  // text covers 380 to 220 from that edge, which leaves 20 on either side of it, towards the track
  // and towards the button.
  track.Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Size(-424, 16).Pos(24, 20);
  kit::ImageElement fill = kit::Box(track, achievement ? pal.action : pal.success, "ProgressFill");
  // The pivot sits on the left edge so that SetFill's scaling grows the bar to the right instead
  // of from its middle.
  fill.Fill(0).Pivot({0, 0.5f});
  kit::LabelElement progress = kit::Label(card, "", kit::TextStyle::Number).Name("Progress");
  progress.Anchor({1, 0}).Size(160, 36).Pos(-220, 10).Align(ui::HAlign::Left).FontSize(24).AutoSize();

  kit::ButtonElement claim = kit::Button(card, "", kit::Accent::Success).Name("Claim");
  // Achievements lower the button by 12 to make room for the dots. In a 132 high card its top is
  // then at 92 and the dots begin at 106; centred, it would reach 104 and nearly touch them.
  claim.Anchor({1, 0.5f}).Size(180, 76).Pos(-20, achievement ? -12 : 0);
  p.claim = claim.button();
  p.claim_text = claim.caption();
  p.claim_image = claim.object() ? claim.object()->GetComponent<ui::Image>() : nullptr;
  p.badge = MakeBadge(claim, {10, 10});

  // Claimed (or every tier done): a green check on the button's corner; the button stays, disabled.
  kit::ImageElement mark = kit::Image(claim, th.KnobSprite(), pal.success, "DoneMark").Anchor({0, 1}).Size(44, 44).Pos(-16, 16);
  kit::Icon(mark, kIconCheck, 30).Color(pal.text_on_accent);
  // Starts hidden; binding a row switches it on when the view says claimed or fully complete.
  mark.Active(false);
  p.mark = mark.object();

  if (achievement) {
    kit::GroupElement dots = kit::Row(card, 10).Name("TierDots");
    dots.Anchor({1, 1}).Size(180, 16).Pos(-20, -10).Align(ui::Alignment::MiddleCenter).ControlSize(true, true).Expand(false, false);
    for (int i = 0; i < kMaxDots; ++i) {
      kit::ImageElement dot = kit::Image(dots, th.KnobSprite(), pal.raised, "Dot").Preferred(16, 16);
      p.dots.emplace_back(dot.image());
    }
  }
  p.name = name.label();
  p.desc = desc.label();
  p.progress = progress.label();
  p.fill = fill.rect();
  return p;
}

template <class Row>
void FillCommon(Row* row, const RowParts& p) {
  // The claim and background sprites are left unset here, and BindClaim skips them for that
  // reason.
  row->BackgroundImage = p.background;
  row->NameText = p.name;
  row->DescriptionText = p.desc;
  row->ProgressText = p.progress;
  row->ClaimButtonText = p.claim_text;
  row->ClaimButton = p.claim;
  row->ClaimButtonImage = p.claim_image;
  row->Notification = p.badge;
  row->ProgressFill = p.fill;
}

// Built without a parent; whoever asks for the row attaches it. The popup calls this directly for
// the complete-all row and also passes it to the daily list as its row template.
GameObject* BuildDailyRowTemplate() {
  RowParts p = BuildRow(kit::Parent(nullptr), false);
  auto* row = p.root->AddComponent<DailyQuestElementUI>();
  FillCommon(row, p);
  row->ClaimedMark = p.mark;
  return p.root;
}

GameObject* BuildAchievementRowTemplate() {
  RowParts p = BuildRow(kit::Parent(nullptr), true);
  auto* row = p.root->AddComponent<AchievementElementUI>();
  FillCommon(row, p);
  row->CompletedMark = p.mark;
  row->Dots = p.dots;
  const kit::Palette& pal = kit::Theme::Current().palette;
  // The component's default colours are equal for the current and the not-done tier; these theme
  // colours tell them apart.
  row->DoneColor = pal.action;
  row->CurrentColor = pal.text_muted;
  row->NotDoneColor = pal.panel_rim;
  return p.root;
}

// The top value is the space kept free above the list inside the body: the daily tab passes the
// height of the complete-all row plus a gap, the achievements tab passes 0.
VirtualScrollList* MakeList(kit::Parent body, float top, Template row) {
  auto scroll = kit::ScrollList(body).Name("List").Fill(ui::Padding{0, 0, top, 0});
  auto* list = scroll.object()->AddComponent<VirtualScrollList>();
  gameui::AddScrollCue(scroll.object());
  list->layout.RowHeight = kRowHeight;
  list->layout.Spacing = 12;
  list->layout.RowWidth = 0;
  list->layout.TopPadding = 4;
  list->layout.BottomPadding = 12;
  list->rowTemplate = std::move(row);
  return list;
}

// The progress value matters only for open items; claimable and finished ones keep their incoming
// order.
struct ClaimState {
  bool claimable = false, finished = false;
  float progress = 0;
};

// Claimable first, then the open ones furthest along first (ties keep their order), then the
// finished ones.
template <class T, class StateOf>
std::vector<T> ClaimOrder(const std::vector<T>& items, StateOf state_of) {
  // Given A finished, B at 0.2, C claimable, D at 0.8 and E at 0.2, the result is C, D, B, E, A.
  // Claimable is tested before finished, so an item flagged as both goes to the front.
  std::vector<T> claimable, finished;
  std::vector<std::pair<float, T>> open;
  for (const T& item : items) {
    const ClaimState st = state_of(item);
    if (st.claimable) claimable.push_back(item);
    else if (!st.finished) open.emplace_back(st.progress, item);
    else finished.push_back(item);
  }
  // A plain sort could swap items with equal progress, and then the order could differ between two
  // openings.
  std::stable_sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<T> out = std::move(claimable);
  for (auto& [p, item] : open) out.push_back(std::move(item));
  out.insert(out.end(), finished.begin(), finished.end());
  return out;
}

}  // namespace

// Returns a builder, not a finished object: each call creates a separate popup tree with its
// references filled in.
Template DailyQuestPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("DailyQuestPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<DailyQuestPopup>();

    kit::ImageElement panel = kit::Panel(root, "Panel").Size(672, 1180);
    gameui::FitPanelToRoom(root, panel.rect(), {672, 1180});
    kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
    title.Dock(ui::RectTransform::Edge::Top, 72, sp.l).AutoSize();
    popup->CloseButton = kit::CornerCloseButton(panel).button();

    // Two tabs under the title; the chosen one carries an accent bar and bright text.
    kit::Element tabs = kit::Rect(panel, "Tabs").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 84).Pos(0, -128);
    // The x value is the tab's left edge as a fraction of the strip, and each tab takes half of
    // it. The width of -12 leaves 6 free on each side. The button, text, bar and badge are written
    // straight into the popup's references.
    auto tab = [&](const char* name, float x, Ref<ui::Button>& button, Ref<ui::Label>& text, Ref<ui::Image>& bar,
                   Ref<NotificationUI>& badge) {
      kit::ButtonElement b = kit::Button(tabs, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name(name);
      b.Anchors({x, 0}, {x + 0.5f, 1}).Pivot({0.5f, 0.5f}).Size(-12, 0).Pos(0, 0);
      button = b.button();
      text = b.caption();
      kit::ImageElement underline = kit::Box(b, pal.action, "Selected");
      underline.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-24, 6).Pos(0, 6);
      bar = underline.image();
      badge = MakeBadge(b, {6, 6});
    };
    tab("DailyTab", 0, popup->DailyTabButton, popup->DailyTabButtonText, popup->DailyTabBackground,
        popup->DailyTabNotification);
    tab("AchievementsTab", 0.5f, popup->AchievementsTabButton, popup->AchievementsTabButtonText,
        popup->AchievementsTabBackground, popup->AchievementsTabNotification);

    // The 128 and 84 repeat the offset and height of the tab strip above, so the bodies begin
    // below it; moving or resizing the strip means changing them here too.
    const float body_top = 128 + 84 + sp.m;
    auto body = [&](const char* name) {
      return kit::Rect(panel, name).Fill(ui::Padding{sp.m, sp.m, body_top, sp.l});
    };
    kit::Element daily = body("DailyBody");
    kit::Element achievements = body("AchievementsBody");
    popup->DailyRoot = daily.object();
    popup->AchievementsRoot = achievements.object();

    // The complete-all bonus stands above the day's list, set apart by the gem accent.
    kit::Element bonus_slot = kit::Rect(daily, "CompleteAll").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, kRowHeight).Pos(0, 0);
    // The complete-all bonus is an ordinary daily row bound to its own task id, so claiming and
    // progress need no extra code.
    GameObject* bonus = BuildDailyRowTemplate();
    bonus->transform()->SetParent(bonus_slot.transform(), false);
    kit::Element(bonus).Fill(0);
    if (auto* img = bonus->GetComponent<ui::Image>()) img->setColor(Color{0.22f, 0.16f, 0.36f, 1});
    popup->CompleteAllElement = bonus->GetComponent<DailyQuestElementUI>();

    popup->DailyList = MakeList(daily, kRowHeight + sp.s, BuildDailyRowTemplate);
    popup->AchievementsList = MakeList(achievements, 0, BuildAchievementRowTemplate);
    popup->TitleText = title.label();
    return root;
  };
}

// At this point a popup made by the template has no label references yet, so nothing is set; the
// null checks make that harmless and Init repeats the call.
void DailyQuestPopup::Awake() { SetStaticTexts(); }

void DailyQuestPopup::SetStaticTexts() {
  if (ui::Label* l = TitleText.get()) Loc::Set(*l, "Quests.Popup.Title");
  if (ui::Label* l = DailyTabButtonText.get()) Loc::Set(*l, "Quests.Popup.DailyTab");
  if (ui::Label* l = AchievementsTabButtonText.get()) Loc::Set(*l, "Quests.Popup.AchievementsTab");
}

// May run again on the same popup: button handlers are rebound, the order is rebuilt and the
// signals are connected just once. The order is worked out only here, so rows do not jump about
// while the player reads or claims.
void DailyQuestPopup::Init(Action on_complete) {
  // The template fills its references after the component exists; the texts follow them.
  SetStaticTexts();
  if (QuestSystem::Track.feature_used) QuestSystem::Track.feature_used("daily_quest_open");
  SetCallback(std::move(on_complete));
  // The list and signal callbacks hold this reference and test it, so a call that comes after the
  // popup is gone does nothing.
  Ref<DailyQuestPopup> self(this);
  auto bind = [this](const Ref<ui::Button>& b, auto fn) {
    if (ui::Button* button = b.get()) kit::Rebind(button->onClick, this, [this, fn] { fn(*this); });
  };
  bind(CloseButton, [](DailyQuestPopup& p) { p.Close(); });
  bind(DailyTabButton, [](DailyQuestPopup& p) { p.SelectTab(Tab::Daily); });
  bind(AchievementsTabButton, [](DailyQuestPopup& p) { p.SelectTab(Tab::Achievements); });
  if (ui::Button* b = AchievementsTabButton.get()) b->gameObject()->SetActive(QuestSystem::AchievementsEnabled);

  if (VirtualScrollList* list = DailyList.get()) {
    list->Init([self](ui::RectTransform* row, int i) {
      // The list calls back with an index into the order vector; one outside the vector is
      // ignored, leaving the row as it was.
      if (!self || i < 0 || i >= static_cast<int>(self->daily_ids_.size())) return;
      if (auto* el = row->GetComponent<DailyQuestElementUI>()) el->Bind(self->daily_ids_[static_cast<std::size_t>(i)]);
    });
  }
  if (VirtualScrollList* list = AchievementsList.get()) {
    list->Init([self](ui::RectTransform* row, int i) {
      if (!self || i < 0 || i >= static_cast<int>(self->achievements_.size())) return;
      if (auto* el = row->GetComponent<AchievementElementUI>()) el->Bind(self->achievements_[static_cast<std::size_t>(i)]);
    });
  }
  // Both orders have to exist before the counts are set, because the row callbacks read these
  // vectors.
  BuildDailyOrder();
  BuildAchievementOrder();
  if (VirtualScrollList* list = DailyList.get()) list->SetCount(static_cast<int>(daily_ids_.size()));
  if (VirtualScrollList* list = AchievementsList.get()) list->SetCount(static_cast<int>(achievements_.size()));
  SelectTab(Tab::Daily);
  for (const auto& n : {DailyTabNotification, AchievementsTabNotification})
    if (NotificationUI* badge = n.get()) badge->SetType(NotificationType::Notification);
  // Connecting on each Init would run every handler once more per opening.
  if (!subscribed_) {
    subscribed_ = true;
    links_.push_back(Metrics::Changed.Connect([self] {
      if (self) self->OnMetricsChanged();
    }));
    // A daily change refreshes the badges and the complete-all row, whose state can follow from
    // the other tasks. The claimed row itself is rebound by its click handler.
    links_.push_back(QuestSystem::DailyChanged.Connect([self] {
      if (!self) return;
      self->RefreshNotifications();
      self->BindCompleteAll();
    }));
    links_.push_back(QuestSystem::AchievementsChanged.Connect([self] {
      if (self) self->RefreshNotifications();
    }));
  }
  RefreshNotifications();
  BindCompleteAll();
}

void DailyQuestPopup::BuildDailyOrder() {
  daily_ids_ = ClaimOrder(QuestSystem::TodayDailyTaskIds(), [](const std::string& id) {
    const DailyView v = QuestSystem::GetDailyView(id);
    return ClaimState{v.Claimable, v.Claimed, QuestFormat::Fraction(v.Current, v.Target)};
  });
}

void DailyQuestPopup::BuildAchievementOrder() {
  // Cleared first, so that without a configuration the list is empty. The stored pointers lead
  // into the configuration's achievement list and are valid only as long as that list is not
  // rebuilt.
  achievements_.clear();
  const QuestConfig* cfg = QuestSystem::Config();
  if (!cfg) return;
  std::vector<const AchievementDef*> visible;
  for (const auto& a : cfg->Achievements)
    if (QuestSystem::GetAchievementView(&a).Visible) visible.push_back(&a);
  // Sorting by the configured order first makes it the tie-breaker, since ClaimOrder keeps the
  // incoming order within its groups.
  std::stable_sort(visible.begin(), visible.end(), [](const auto* a, const auto* b) { return a->Sort < b->Sort; });
  achievements_ = ClaimOrder(visible, [](const AchievementDef* a) {
    const AchievementView v = QuestSystem::GetAchievementView(a);
    return ClaimState{v.Claimable, v.FullyComplete, QuestFormat::Fraction(v.Current, v.Target)};
  });
}

void DailyQuestPopup::SelectTab(Tab tab) {
  tab_ = tab;
  const bool daily = tab == Tab::Daily;
  if (GameObject* r = DailyRoot.get()) r->SetActive(daily);
  if (GameObject* r = AchievementsRoot.get()) r->SetActive(!daily);
  const kit::Palette& pal = kit::Theme::Current().palette;
  auto mark = [&pal](const Ref<ui::Image>& bar, const Ref<ui::Label>& text, const SpritePtr& on, const SpritePtr& off,
                     bool chosen) {
    if (ui::Image* b = bar.get()) {
      // Without a selected sprite the bar keeps its own image, and the colour alone marks the
      // choice: accent when chosen, fully transparent otherwise.
      if (on) b->setSprite(chosen ? on : off);
      b->setColor(chosen ? pal.action : Color{0, 0, 0, 0});
    }
    if (ui::Label* l = text.get()) l->setColor(chosen ? pal.text : pal.text_muted);
  };
  mark(DailyTabBackground, DailyTabButtonText, DailyTabSelectedSprite, DailyTabUnselectedSprite, daily);
  mark(AchievementsTabBackground, AchievementsTabButtonText, AchievementsTabSelectedSprite,
       AchievementsTabUnselectedSprite, !daily);
  // The count is set again after the tab's root has been activated, and only for the list now on
  // show.
  if (daily) {
    if (VirtualScrollList* l = DailyList.get()) l->SetCount(static_cast<int>(daily_ids_.size()));
  } else if (VirtualScrollList* l = AchievementsList.get()) {
    l->SetCount(static_cast<int>(achievements_.size()));
  }
}

// Rebinds the rows in place with new progress; a task that has just become claimable keeps its
// position until the next Init.
void DailyQuestPopup::OnMetricsChanged() {
  if (VirtualScrollList* l = DailyList.get()) l->Refresh();
  if (VirtualScrollList* l = AchievementsList.get()) l->Refresh();
  BindCompleteAll();
  RefreshNotifications();
}

void DailyQuestPopup::RefreshNotifications() {
  if (NotificationUI* n = DailyTabNotification.get()) n->EnableNotification(QuestSystem::AnyDailyClaimable());
  if (NotificationUI* n = AchievementsTabNotification.get())
    n->EnableNotification(QuestSystem::AnyAchievementClaimable());
}

// The slot and the row are switched together, and the row is bound only while the bonus is
// enabled.
void DailyQuestPopup::BindCompleteAll() {
  DailyQuestElementUI* row = CompleteAllElement.get();
  if (!row) return;
  const bool on = QuestSystem::CompleteAllEnabled();
  if (Transform* slot = row->transform()->parent()) slot->gameObject()->SetActive(on);
  row->gameObject()->SetActive(on);
  if (on) row->Bind(QuestSystem::kCompleteAllId);
}

// With a popup factory installed, closing goes through it and the completion callback is handed
// along; otherwise the popup removes itself.
void DailyQuestPopup::Close() {
  if (PopupFactory::Installed.close_active_popup) {
    PopupFactory::CloseActivePopup(true, Callback());
    return;
  }
  Kill();
}

void DailyQuestPopup::OnDestroy() {
  // Tells listeners outside the popup, such as the HUD button, to refresh their badge.
  Closed.Emit();
  if (subscribed_) {
    // The signals are shared and outlive the popup, so its connections are cut here. Resetting the
    // flag keeps it in step with the emptied list.
    for (auto& c : links_) c.Disconnect();
    links_.clear();
    subscribed_ = false;
  }
}

// ---- HUD button ----------------------------------------------------------------------------------

void DailyQuestButtonUI::Awake() {
  // Needs the button and badge references to be set already, which is why the builder adds this
  // component to an inactive object.
  if (ui::Button* b = Button.get()) kit::Rebind(b->onClick, this, [this] { Open(); });
  if (NotificationUI* n = Notification.get()) n->SetType(NotificationType::Notification);
}

void DailyQuestButtonUI::OnEnable() {
  Listen(Metrics::Changed, [this] { RefreshNotification(); });
  Listen(QuestSystem::DailyChanged, [this] { RefreshNotification(); });
  Listen(QuestSystem::AchievementsChanged, [this] { RefreshNotification(); });
  Listen(DailyQuestPopup::Closed, [this] { RefreshNotification(); });
  // The signals report only later changes, so the badge's starting state has to be read once here.
  RefreshNotification();
}

void DailyQuestButtonUI::RefreshNotification() {
  if (NotificationUI* n = Notification.get())
    n->EnableNotification(QuestSystem::AnyDailyClaimable() || QuestSystem::AnyAchievementClaimable());
}

// Does nothing when no popup controller exists.
void DailyQuestButtonUI::Open() {
  if (auto* popups = gameui::GamePopupController::Instance()) popups->Open(DailyQuestPopup::Kind, {}, false);
}

DailyQuestButtonUI* BuildDailyQuestButton(Transform* parent) {
  const kit::Theme& th = kit::Theme::Current();
  kit::ButtonElement b = kit::Button(kit::Parent(parent), "", kit::Accent::Action,
                                     kit::ButtonKind::Secondary)
                             .Name("QuestButton")
                             .Size(th.spacing.button_height + 8, th.spacing.button_height + 8);
  kit::Icon(b, kIconCheck, 56).Color(th.palette.success);
  NotificationUI* badge = MakeBadge(b, {8, 8});
  // Inactive while the references are set, so Awake and OnEnable see them.
  GameObject* go = b.object();
  const bool was = go->activeSelf();
  go->SetActive(false);
  auto* button = go->AddComponent<DailyQuestButtonUI>();
  button->Button = b.button();
  button->Notification = badge;
  // Restores the earlier state; if the object was active, Awake and OnEnable run now with both
  // references in place.
  go->SetActive(was);
  return button;
}

// ---- install -------------------------------------------------------------------------------------

void InstallQuestScreens(gameui::GameplayUI* hud, const Json* remote) {
  (void)hud;  // the HUD's icon column places the button (BuildDailyQuestButton)
  QuestSystem::InstallHooks();
  // Without remote values the quest system keeps the configuration it has.
  if (remote) QuestSystem::ApplyRemoteConfig(*remote);
  if (auto* popups = gameui::GamePopupController::Instance()) {
    popups->InstallKept(DailyQuestPopup::Kind, DailyQuestPopup::MakeTemplate());
  }
}

HookHandles InstallQuestPopups(gameui::GamePopupController& popups) {
  HookHandles held;
  held += popups.Install(DailyQuestPopup::Kind, DailyQuestPopup::MakeTemplate());
  return held;
}

// Opening and both ways of installing use this one value, so the id asked for always matches the
// id installed.
const gameui::PopupKind DailyQuestPopup::Kind{"DailyQuestPopup", {.missing = gameui::MissingGroup::Warning}};

}  // namespace orv::progression
