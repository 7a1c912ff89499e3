/*
 * Shows a mode's reward table as a scrolling list of rank bands, with buttons to step through
 * leagues. MakeTemplate builds a fixed pool of bands once; Init binds the buttons and calls
 * Render, which fills the pool from the mode's screens and runs again on every league step. Render
 * also sets the panel's height, which the base LateUpdate fits to the screen. After that fit,
 * ShareRewardSize brings the reward texts to one common font size, as it needs the widths the
 * layout produced.
 */
#include "game/events/framework/views/event_rewards_popup.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/render/icon_sheet.h"
#include "game/localization/localization.h"
#include "game/ui/scroll_cue.h"

namespace orv::events {
namespace {

// The rank column ("31-60", "101-200" with its check); the rewards take the rest of the band.
constexpr float kLabelWidth = 150, kIconSize = 44;
// Offsets from the panel's top edge. With leagues the bands start at 72 + 32 + 16 + 44 + 24 = 188.
constexpr float kBandHeight = 64, kBandsTop = 72 + 32 + 16 + 44 + 24, kMinPanel = 520;
// Without leagues there is no league line: the bands start under the title, or under the preview
// line that takes the league line's place.
constexpr float kBandsTopAlone = 72 + 32 + 8, kBandsTopPreview = 72 + 32 + 40 + 16;
// The preview line reuses the timer label, which is 40 high: with leagues it spans 148 to 188 and
// ends where the bands begin; without, it spans 104 to 144, above bands starting at 160.
constexpr float kPreviewLineWithLeagues = 72 + 32 + 44, kPreviewLineAlone = 72 + 32;

}  // namespace

Template EventRewardsPopup::MakeTemplate(EventModeId mode) {
  return [mode] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("EventRewardsPopup");
    auto* popup = root->AddComponent<EventRewardsPopup>();
    popup->Mode = mode;
    kit::ImageElement panel = popup->BuildFrame(root, {640, 1060}, true);
    popup->Panel = panel.rect();
    // Hidden until Render needs this label for the preview notice.
    if (popup->TimerText) popup->TimerText->gameObject()->SetActive(false);
    if (popup->LeagueNameText) popup->LeagueNameText->rectTransform()->setAnchoredPosition({0, -(72 + sp.l + sp.s)});
    // The league line sits between the two step buttons.
    const float league_y = -(72 + sp.l + 22 + sp.s);
    auto step = [&](const char* name, float x, float angle) {
      kit::ButtonElement b = kit::Button(panel, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name(name);
      // The anchor side also decides the margin's sign, so both buttons sit inside the panel. One
      // icon serves both, turned by 180 degrees for the previous league.
      b.Anchor({x, 1}).Size(88, 72).Pos(x < 0.5f ? sp.l : -sp.l, league_y + 36);
      kit::ImageElement arrow = kit::Icon(b, kIconPlay, 40);
      if (Transform* t = arrow.transform()) t->setLocalRotationZ(angle);
      return b.button();
    };
    popup->PreviousLeagueButton = step("Previous", 0, 180);
    popup->NextLeagueButton = step("Next", 1, 0);

    const float top = kBandsTop;
    // The bands scroll: a screen shorter than the table shows fewer of them rather than smaller ones.
    popup->shortest_panel = kMinPanel;
    kit::ScrollListElement scroll = kit::ScrollList(panel).Name("Bands");
    gameui::AddScrollCue(scroll.object());
    scroll.Fill(ui::Padding{sp.l, sp.l, top, sp.l});
    popup->BandsRect = scroll.rect();
    kit::GroupElement list = scroll.content();
    list.Spacing(6);
    // The bands are made once and reused by every Render, which fills or hides them by index;
    // their order in Bands must match their order in the list.
    for (int i = 0; i < kMaxBands; ++i) {
      kit::ImageElement bg = kit::Image(list, th.ButtonSprite(), i % 2 ? pal.raised.WithAlpha(0.55f) : pal.raised,
                                        "Band" + std::to_string(i));
      bg.Size(0, kBandHeight - 6).Preferred(-1, kBandHeight - 6).Raycast(false);
      kit::LabelElement rank = kit::Label(bg, "", kit::TextStyle::Number).Name("Ranks");
      rank.Anchors({0, 0}, {0, 1}).Pivot({0, 0.5f}).Size(kLabelWidth, 0).Pos(sp.s, 0).Align(ui::HAlign::Left).AutoSize();
      kit::LabelElement rewards = kit::Label(bg, "", kit::TextStyle::Body).Name("Rewards");
      rewards.Anchors({0, 0}, {1, 1}).Fill(ui::Padding{kLabelWidth + sp.m, sp.s, 0, 0}).Align(ui::HAlign::Right).AutoSize();
      kit::ImageElement icon = kit::Image(bg, nullptr, Color::white(), "Icon");
      icon.Anchors({0, 0.5f}, {0, 0.5f}).Pivot({0, 0.5f}).Size(kIconSize, kIconSize).Pos(sp.s, 0).Raycast(false);
      icon.object()->SetActive(false);
      popup->Bands.push_back({Ref<GameObject>(bg.object()), Ref<ui::Label>(rank.label()), Ref<ui::Label>(rewards.label()),
                              Ref<ui::Image>(bg.image()), Ref<ui::Image>(icon.image())});
    }
    kit::LabelElement empty = kit::Label(panel, "", kit::TextStyle::Muted).Name("Empty");
    empty.Fill(ui::Padding{sp.l, sp.l, top, sp.l}).Align(ui::HAlign::Center).Wrap();
    popup->EmptyText = empty.label();
    return root;
  };
}

// A band of a single rank reads "1" rather than "1-1".
std::string EventRewardsPopup::RankRange(const RewardRange& r) {
  if (r.min_rank == r.max_rank) return std::to_string(r.min_rank);
  return std::to_string(r.min_rank) + "-" + std::to_string(r.max_rank);
}

// At least 1 even without screens, which keeps the clamps to 1..LeagueCount() valid.
std::int32_t EventRewardsPopup::LeagueCount() const {
  const EventScreens* s = Screens();
  return s && s->league_count > 0 ? s->league_count : 1;
}

void EventRewardsPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  SetTitle("Common.Rewards");
  BindClose();
  if (ui::Button* b = PreviousLeagueButton.get()) kit::Rebind(b->onClick, this, [this] { Step(-1); });
  if (ui::Button* b = NextLeagueButton.get()) kit::Rebind(b->onClick, this, [this] { Step(1); });
  Render();
}

// Stops at the first and last league instead of wrapping round.
void EventRewardsPopup::Step(int delta) {
  LeagueIndex = std::clamp<std::int32_t>(LeagueIndex + delta, 1, LeagueCount());
  Render();
}

void EventRewardsPopup::LateUpdate() {
  EventPopup::LateUpdate();
  ShareRewardSize();
}

// Gives all visible reward texts the size of the one that has to shrink most. A hash of the texts,
// widths and count tells whether anything changed, so the sizing isn't redone every frame. If a
// label has no width yet, it returns before storing the hash, and the next frame tries again.
void EventRewardsPopup::ShareRewardSize() {
  std::vector<ui::Label*> shown;
  std::size_t key = 0;
  auto mix = [&key](std::size_t h) { key ^= h + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2); };
  for (const Band& b : Bands) {
    ui::Label* l = b.RewardsText.get();
    if (!l || !b.Root || !b.Root->activeSelf() || l->text().empty()) continue;
    const ui::RectTransform* r = l->rectTransform();
    if (!r || r->rect().width <= 1) return;  // not laid out yet
    shown.push_back(l);
    mix(std::hash<std::string>{}(l->text()));
    mix(std::hash<float>{}(r->rect().width));
  }
  mix(shown.size());
  if (key == shared_key_) return;
  shared_key_ = key;
  const kit::Theme& th = kit::Theme::Current();
  const float lo = th.type.minimum, hi = th.FontSize(kit::TextStyle::Body);
  float shared = hi;
  for (ui::Label* l : shown) {
    // The full range has to be restored first, because an earlier pass may have capped it;
    // otherwise the texts could shrink but never grow back. If the labels then settle at 30, 24
    // and 27, all are capped at 24.
    l->setAutoSizeRange(lo, hi);
    shared = std::min(shared, l->activeFontSize());
  }
  for (ui::Label* l : shown) l->setAutoSizeRange(lo, shared);
}

void EventRewardsPopup::Render() {
  const EventScreens* s = Screens();
  // The league may come from the caller, so it is brought into range before anything is looked up
  // with it.
  LeagueIndex = std::clamp<std::int32_t>(LeagueIndex, 1, LeagueCount());
  ShowLeague(LeagueIndex);
  const bool leagues = LeagueCount() > 1;
  const std::vector<RewardRange> shown_ranges = s && s->rewards ? s->rewards(LeagueIndex) : std::vector<RewardRange>{};
  // An empty table is never announced as a preview; it gets the "unavailable" text instead.
  const bool preview = !shown_ranges.empty() && s && s->rewards_preview && s->rewards_preview();
  // The bands start under the league line and the preview line, where they show.
  const float top = leagues ? kBandsTop : preview ? kBandsTopPreview : kBandsTopAlone;
  // The list and the empty note share one area, so both tops move together; the right edge keeps
  // its offset.
  for (ui::RectTransform* r : {BandsRect.get(), EmptyText ? EmptyText->rectTransform() : nullptr})
    if (r) r->setOffsetMax({r->offsetMax().x, -top});
  if (ui::Button* b = PreviousLeagueButton.get()) {
    b->gameObject()->SetActive(leagues);
    b->setInteractable(LeagueIndex > 1);
  }
  if (ui::Button* b = NextLeagueButton.get()) {
    b->gameObject()->SetActive(leagues);
    b->setInteractable(LeagueIndex < LeagueCount());
  }
  const std::vector<RewardRange>& ranges = shown_ranges;
  const std::int32_t rank = s && s->current_rank ? s->current_rank() : 0;
  // The rows: the bands, then the mode's own section under its caption.
  std::vector<ExtraRewardRow> rows;
  // Marks the band holding the player's rank: rank 45 marks 31-60. Rank 0, used when the mode
  // gives none, marks nothing.
  for (const RewardRange& r : ranges)
    rows.push_back({RankRange(r), r.rewards, rank >= 1 && r.min_rank <= rank && rank <= r.max_rank});
  // The caption's index, taken before it is added: with 3 bands and 2 extra rows it is row 3 of 6.
  // It counts as a caption only if there are extra rows.
  const std::size_t caption = rows.size();
  std::vector<ExtraRewardRow> extra = s && s->extra_rewards ? s->extra_rewards() : std::vector<ExtraRewardRow>{};
  if (!extra.empty()) {
    rows.push_back({Loc::Get(s->extra_title_key), {}, false});
    rows.insert(rows.end(), extra.begin(), extra.end());
  }
  const kit::Palette& pal = kit::Theme::Current().palette;
  // Walks the pool and not the rows, so bands left over from a longer table are hidden.
  for (std::size_t i = 0; i < Bands.size(); ++i) {
    Band& b = Bands[i];
    const bool shown = i < rows.size();
    if (b.Root) b.Root->SetActive(shown);
    if (!shown) continue;
    const ExtraRewardRow& row = rows[i];
    const bool is_caption = !extra.empty() && i == caption;
    if (ui::Image* icon = b.Icon.get()) {
      // Set both ways, because a reused band may still show the picture of the row it held before.
      icon->gameObject()->SetActive(row.icon != nullptr);
      if (row.icon) icon->setSprite(row.icon);
    }
    if (ui::Label* l = b.RankText.get()) {
      // A row with a picture has its label after it.
      const kit::Spacing& sp = kit::Theme::Current().spacing;
      ui::RectTransform* r = l->rectTransform();
      // A section's caption reads across the band, on one line; a rank keeps its column.
      r->setAnchors({0, 0}, {is_caption ? 1.0f : 0.0f, 1});
      // The width means different things here: a stretched caption takes the band's width less a
      // margin on each side, a rank takes a fixed 150.
      r->setSizeDelta({is_caption ? -2 * sp.s : kLabelWidth, 0});
      r->setAnchoredPosition({sp.s + (row.icon ? kIconSize + sp.s : 0.0f), r->anchoredPosition().y});
      Loc::SetText(*l, (row.marked ? kit::SpriteTag(kIconCheck) + " " : std::string()) + row.label);
      l->setColor(is_caption ? pal.credits : row.marked ? pal.success : pal.text);
    }
    std::string text;
    for (const Reward& r : row.rewards) {
      // Safe to use `s` without a check: rows with rewards come only from its own callbacks, so
      // without screens there are none. Rewards without text are skipped so that no stray gap
      // appears between the others.
      const std::string one = s->RewardText(r);
      if (!one.empty()) text += (text.empty() ? "" : "   ") + one;
    }
    // A row whose rewards yield no text shows a dash; a caption shows nothing.
    if (ui::Label* l = b.RewardsText.get()) Loc::SetText(*l, is_caption ? std::string() : text.empty() ? "-" : text);
    if (ui::Image* bg = b.Background.get())
      bg->setColor(is_caption ? pal.raised.WithAlpha(0) : row.marked ? pal.success.WithAlpha(0.18f)
                                                         : (i % 2 ? pal.raised.WithAlpha(0.55f) : pal.raised));
  }
  // The panel fits the rows.
  const float bands = static_cast<float>(std::min<std::size_t>(rows.size(), Bands.size()));
  // Five bands with leagues need 188 + 5 * 64 + 32 = 540; two need only 348 and get the minimum of
  // 520. This replaces the template's 1060 and becomes the height a short screen shrinks from.
  SetPanelHeight(std::max(kMinPanel, top + bands * kBandHeight + 32));
  // The timer's line, which the table has no use for, says when the bands are a preview: under
  // the league line, or in its place for a mode without leagues.
  if (ui::Label* l = TimerText.get()) {
    l->gameObject()->SetActive(preview);
    if (preview) {
      Loc::Set(*l, "Events.Rewards.Preview");
      const float y = leagues ? kPreviewLineWithLeagues : kPreviewLineAlone;
      l->rectTransform()->setAnchoredPosition({l->rectTransform()->anchoredPosition().x, -y});
    }
  }
  if (ui::Label* l = EmptyText.get()) {
    l->gameObject()->SetActive(ranges.empty());
    if (ranges.empty()) Loc::Set(*l, "Events.RewardsUnavailable");
  }
}

}  // namespace orv::events
