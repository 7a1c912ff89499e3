#include "game/events/framework/views/event_board_popup.h"

#include <map>

#include "game/localization/localization.h"
#include "game/online/views/country_flag_controller.h"
#include "game/state/player_data.h"

namespace orv::events {
namespace {

constexpr float kFlagWidth = 36;
constexpr float kRowHeight = 60, kLineHeight = 28, kRowsTop = 72 + 32 + 44 + 40 + 56;

}  // namespace

void EventBoardRowUI::Bind(const BoardRowView& row, const std::string& score) {
  const kit::Palette& pal = kit::Theme::Current().palette;
  if (ui::Label* l = RankText.get()) l->setText(row.rank > 0 ? std::to_string(row.rank) : "-");
  if (ui::Label* l = NameText.get()) {
    l->SetPlainText(row.name);
    l->setColor(row.own ? pal.action : pal.text);
  }
  if (ui::Label* l = ScoreText.get()) l->setText(score);
  if (ui::Image* f = Flag.get()) {
    SpritePtr sprite = FlagFor(row.country_code);
    f->gameObject()->SetActive(sprite != nullptr);
    if (sprite) f->setSprite(sprite);
  }
  if (ui::Image* b = Background.get()) b->setColor(row.own ? pal.action.WithAlpha(0.22f) : pal.raised.WithAlpha(0.8f));
}

SpritePtr EventBoardRowUI::FlagFor(const std::string& country_code) {
  static const std::map<std::string, SpritePtr> flags = [] {
    std::map<std::string, SpritePtr> m;
    for (const SpritePtr& s : online::CountryFlagController::DrawnFlags())
      if (s) m.emplace(s->name, s);
    return m;
  }();
  const auto it = flags.find(country_code);
  return it == flags.end() ? nullptr : it->second;
}

EventBoardRowUI* EventBoardRowUI::Build(kit::Parent parent, const std::string& name, float height) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  kit::ImageElement bg = kit::Image(parent, th.ButtonSprite(), th.palette.raised, name);
  bg.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, height - 6);
  bg.Raycast(false);
  auto* row = bg.object()->AddComponent<EventBoardRowUI>();
  row->Background = bg.image();
  kit::LabelElement rank = kit::Label(bg, "", kit::TextStyle::Number).Name("Rank");
  rank.Anchors({0, 0}, {0, 1}).Pivot({0, 0.5f}).Size(72, 0).Pos(sp.s, 0).Align(ui::HAlign::Center).AutoSize();
  kit::LabelElement label = kit::Label(bg, "", kit::TextStyle::Body).Name("Name");
  kit::ImageElement flag = kit::Image(bg, nullptr, Color::white(), "Flag");
  flag.Anchors({0, 0.5f}, {0, 0.5f}).Pivot({0, 0.5f}).Size(kFlagWidth, kFlagWidth * 2 / 3).Pos(sp.s + 72 + sp.s, 0).Raycast(false);
  row->Flag = flag.image();
  label.Anchors({0, 0}, {1, 1}).Fill(ui::Padding{sp.s + 72 + sp.s + kFlagWidth + sp.s, 220, 0, 0}).Align(ui::HAlign::Left).Wrap();
  // A long name ends in an ellipsis before the score rather than running under it.
  if (ui::Label* l = label.label()) l->setOverflow(ui::TextOverflow::Ellipsis);
  kit::LabelElement score = kit::Label(bg, "", kit::TextStyle::Number).Name("Score");
  score.Anchors({1, 0}, {1, 1}).Pivot({1, 0.5f}).Size(200, 0).Pos(-sp.s, 0).Align(ui::HAlign::Right).AutoSize();
  row->RankText = rank.label();
  row->NameText = label.label();
  row->ScoreText = score.label();
  return row;
}

Template EventBoardPopup::MakeTemplate(EventModeId mode) {
  return [mode] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("EventBoardPopup");
    auto* popup = root->AddComponent<EventBoardPopup>();
    popup->Mode = mode;
    kit::ImageElement panel = popup->BuildFrame(root, {672, 1170}, true);

    kit::LabelElement description = kit::Label(panel, "", kit::TextStyle::Small).Name("Description");
    description.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 48).Pos(0, -(72 + sp.l + 44 + 40));
    description.Align(ui::HAlign::Center).Wrap().AutoSize();
    popup->DescriptionText = description.label();

    kit::Element rows = kit::Rect(panel, "Rows").Fill(ui::Padding{sp.m, sp.m, kRowsTop, 96 + 2 * sp.l});
    popup->RowsRoot = rows.object();
    for (int i = 0; i <= kTopRows; ++i)
      popup->Rows.push_back(Ref<EventBoardRowUI>(EventBoardRowUI::Build(rows, "Row" + std::to_string(i), kRowHeight)));
    auto line = [&](const char* name, Color color) {
      kit::LabelElement l = kit::Label(rows, "", kit::TextStyle::Caption).Name(name).Color(color);
      l.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, kLineHeight).Align(ui::HAlign::Center);
      // A rule on each side of the caption.
      kit::Box(l, color.WithAlpha(0.7f), "RuleLeft").Anchors({0, 0.5f}, {0.27f, 0.5f}).Size(0, 2).Pos(0, 0).Raycast(false);
      kit::Box(l, color.WithAlpha(0.7f), "RuleRight").Anchors({0.73f, 0.5f}, {1, 0.5f}).Size(0, 2).Pos(0, 0).Raycast(false);
      return l.label();
    };
    popup->PromotionLine = line("PromotionLine", pal.success);
    popup->RelegationLine = line("RelegationLine", pal.warning);
    kit::LabelElement gap = kit::Label(rows, "...", kit::TextStyle::Muted).Name("PinGap");
    gap.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, kLineHeight).Align(ui::HAlign::Center);
    popup->PinGap = gap.object();

    kit::LabelElement empty = kit::Label(rows, "", kit::TextStyle::Muted).Name("Empty");
    empty.Fill().Align(ui::HAlign::Center).Wrap();
    popup->EmptyText = empty.label();

    kit::ButtonElement rewards = kit::Button(panel, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Rewards");
    rewards.Anchor({0, 0}).Size(260, 96).Pos(sp.l, sp.l);
    popup->RewardsButton = rewards.button();
    if (ui::Label* l = rewards.caption()) Loc::Set(*l, "Common.Rewards");
    kit::ButtonElement progress = kit::Button(panel, "", kit::Accent::Credits).Name("Progress");
    progress.Anchor({1, 0}).Size(320, 96).Pos(-sp.l, sp.l);
    popup->ProgressButton = progress.button();
    popup->ProgressButtonText = progress.caption();
    return root;
  };
}

void EventBoardPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  const EventScreens* s = Screens();
  EventSystem* sys = System();
  if (s) SetTitle(s->title_key);
  BindClose();
  if (ui::Button* b = RewardsButton.get()) {
    kit::Rebind(b->onClick, this, [this] { OpenRewardTable(); });
    b->gameObject()->SetActive(s && s->rewards);
  }
  if (ui::Button* b = ProgressButton.get()) {
    b->gameObject()->SetActive(s && s->progress);
    if (s && s->progress) kit::Rebind(b->onClick, this, [this] {
      if (const EventScreens* screens = Screens(); screens && screens->progress) screens->progress();
    });
  }
  if (ui::Label* l = ProgressButtonText.get(); l && s && !s->progress_key.empty()) Loc::Set(*l, s->progress_key);
  if (sys) {
    sys->SetBoardOpen(true);
    registered_ = true;
    // Credits change many times a frame: the own row follows once per frame.
    Listen(sys->Changed, [this] { dirty_ = true; });
    Listen(PlayerData::CreditsChanged, [this](const BigDouble&) { dirty_ = true; });
    ShowLeague(sys->LeagueIndex());
  }
  ShowTimer();
  RefreshDescription();
  Render();
  Pull();
}

void EventBoardPopup::OnDestroy() {
  if (!registered_) return;
  if (EventSystem* sys = System()) sys->SetBoardOpen(false);
  registered_ = false;
}

void EventBoardPopup::Update() {
  EventPopup::Update();
  ShowTimer();
  if (!dirty_) return;
  dirty_ = false;
  if (EventSystem* sys = System()) ShowLeague(sys->LeagueIndex());
  RefreshDescription();
  Render();
}

void EventBoardPopup::RefreshDescription() {
  ui::Label* l = DescriptionText.get();
  const EventScreens* s = Screens();
  const EventSystem* sys = System();
  if (!l || !s || !sys) return;
  const std::string& key = sys->ScoringActive() ? s->counting_key : s->not_counting_key;
  l->gameObject()->SetActive(!key.empty());
  if (!key.empty()) Loc::Set(*l, key);
}

void EventBoardPopup::Pull() {
  EventSystem* sys = System();
  if (!sys || pulling_) return;
  pulling_ = true;
  Ref<EventBoardPopup> self(this);
  sys->OpenBoard(
      [self](const BoardReply& reply) {
        if (!self) return;
        self->pulling_ = false;
        const BoardAnswer& a = reply.answer;
        EventSystem* s = self->System();
        if (!s) return;
        if (!a.success) {
          self->ShowEmpty(a.disabled ? "Events.Unavailable" : "Events.LoadFailed");
          return;
        }
        if (s->IsOwed(a.pending_result)) {
          EventPopups::OpenClaim(self->Mode, *a.pending_result, false, {});
          return;
        }
        if (a.player && !a.player->joined && !s->IsWriteInFlight()) return self->HandTo(EventPopupRole::Join);
        self->Render();
      },
      true);
}

void EventBoardPopup::ShowEmpty(const std::string& key) {
  shown_ = {};
  for (const auto& r : Rows)
    if (r) r->gameObject()->SetActive(false);
  for (ui::Label* l : {PromotionLine.get(), RelegationLine.get()})
    if (l) l->gameObject()->SetActive(false);
  if (PinGap) PinGap->SetActive(false);
  if (ui::Label* l = EmptyText.get()) {
    l->gameObject()->SetActive(true);
    Loc::Set(*l, key);
  }
}

void EventBoardPopup::Render() {
  const EventSystem* sys = System();
  const EventScreens* s = Screens();
  if (!sys || !s) return;
  shown_ = EventViewModel::Board(*sys, kTopRows);
  if (ui::Label* l = EmptyText.get()) {
    const bool empty = shown_.rows.empty();
    l->gameObject()->SetActive(empty);
    if (empty) Loc::Set(*l, sys->BoardLoaded() ? "Events.NoMembers" : "Events.Loading");
  }
  const EventScore live = sys->LiveScore();
  const std::int32_t live_rank = sys->CurrentRank();
  float y = 0;
  bool promotion_placed = false, relegation_placed = false;
  auto place_line = [&](ui::Label* line, const char* key) {
    if (!line) return;
    line->gameObject()->SetActive(true);
    Loc::Set(*line, key);
    line->rectTransform()->setAnchoredPosition({0, -y});
    y += kLineHeight;
  };
  const std::size_t top = shown_.own_pinned ? shown_.rows.size() - 1 : shown_.rows.size();
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    EventBoardRowUI* row = Rows[i].get();
    if (!row) continue;
    if (i >= shown_.rows.size()) {
      row->gameObject()->SetActive(false);
      continue;
    }
    BoardRowView v = shown_.rows[i];
    if (i < top) {
      const BoardRowView* prev = i > 0 ? &shown_.rows[i - 1] : nullptr;
      if (prev && prev->promotes && !v.promotes && !promotion_placed) {
        place_line(PromotionLine.get(), "Events.PromotionZone");
        promotion_placed = true;
      }
      if (prev && !prev->demotes && v.demotes && !relegation_placed) {
        place_line(RelegationLine.get(), "Events.RelegationZone");
        relegation_placed = true;
      }
    } else {
      // Below the top rows: the promotion line when the top rows all promote and more follow,
      // the gap, then the relegation line when the pinned row is inside the bottom lines.
      const BoardRowView& last = shown_.rows[top - 1];
      if (top > 0 && last.promotes && !promotion_placed && shown_.member_count > static_cast<std::int32_t>(top)) {
        place_line(PromotionLine.get(), "Events.PromotionZone");
        promotion_placed = true;
      }
      if (PinGap) {
        PinGap->SetActive(true);
        PinGap->GetComponent<ui::RectTransform>()->setAnchoredPosition({0, -y});
        y += kLineHeight;
      }
      if (v.demotes && !relegation_placed) {
        place_line(RelegationLine.get(), "Events.RelegationZone");
        relegation_placed = true;
      }
    }
    // The own row shows what the player has now, not what the server last heard.
    if (v.own && EventScore::Compare(live, v.score) > 0) {
      v.score = live;
      if (i >= top && live_rank > 0) v.rank = live_rank;
    }
    row->gameObject()->SetActive(true);
    row->Bind(v, s->FormatScore(v.score));
    row->GetComponent<ui::RectTransform>()->setAnchoredPosition({0, -y});
    y += kRowHeight;
  }
  if (!shown_.own_pinned && top > 0 && shown_.rows[top - 1].promotes && !promotion_placed &&
      shown_.member_count > static_cast<std::int32_t>(top)) {
    place_line(PromotionLine.get(), "Events.PromotionZone");
    promotion_placed = true;
  }
  if (!promotion_placed && PromotionLine) PromotionLine->gameObject()->SetActive(false);
  if (!relegation_placed && RelegationLine) RelegationLine->gameObject()->SetActive(false);
  if (!shown_.own_pinned && PinGap) PinGap->SetActive(false);
}

}  // namespace orv::events
