#include "game/events/framework/views/event_board_popup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "engine/core/time.h"
#include "game/localization/localization.h"
#include "game/online/views/country_flag_controller.h"
#include "game/state/player_data.h"
#include "game/ui/scroll_cue.h"

namespace orv::events {
namespace {

constexpr float kFlagWidth = 36;
// A row's stage cell: an icon and a short text between the name and a narrower score, a gap
// before the score so a long stage name never reads as part of it. The text's room holds a
// stage name of ten letters at the smallest type ("Vesper-4 c"), the name keeping the rest.
constexpr float kStageCellWidth = 150, kStageIconSize = 30, kStageScoreWidth = 136, kStageRankWidth = 56;
constexpr float kRowHeight = 60, kRowSpacing = 6, kLineHeight = 28, kRowsTop = 72 + 32 + 44 + 40 + 56;
// The header under the description: the own rank and score, then the stage panel of a mode with
// stages.
constexpr float kHeaderTop = kRowsTop - 8, kOwnHeight = 84, kStageHeight = 64, kHeaderGap = 6;
// The own rank and score's share of the header's width while the stage stands beside them.
constexpr float kOwnShareBeside = 0.5f;
// Where the own rank's cell gives way to the score's: stacked, and with the stage beside.
constexpr float kRankCellStacked = 0.4f, kRankCellBeside = 0.36f;
// The rows' room below: the buttons and the panel's margins.
float RowsBottom() { return 96 + 2 * ui::kit::Theme::Current().spacing.l; }
// Four whole rows in view clear of the own row's pinned copy: what a short panel must keep.
constexpr float kFourRowsClear = 5 * kRowHeight - kRowSpacing;
// The buttons' column beside the rows when a short panel has the width for it.
constexpr float kSideColumn = 320, kButtonHeight = 96;

}  // namespace

void EventBoardRowUI::Bind(const BoardRowView& row, const std::string& score, const RowStage* stage) {
  const kit::Palette& pal = kit::Theme::Current().palette;
  if (ui::Label* l = RankText.get()) l->setText(row.rank > 0 ? std::to_string(row.rank) : "-");
  if (ui::Label* l = NameText.get()) {
    Loc::SetPlainText(*l, row.name);
    l->setColor(row.own ? pal.action : pal.text);
  }
  if (ui::Label* l = ScoreText.get()) Loc::SetText(*l, score);
  if (ui::Image* f = Flag.get()) {
    SpritePtr sprite = FlagFor(row.country_code);
    f->gameObject()->SetActive(sprite != nullptr);
    if (sprite) f->setSprite(sprite);
  }
  if (ui::Image* b = Background.get()) b->setColor(row.own ? pal.action.WithAlpha(0.22f) : pal.raised.WithAlpha(0.8f));
  const bool icon_shown = stage && stage->icon && StageIcon;
  if (ui::Image* icon = StageIcon.get()) {
    icon->gameObject()->SetActive(icon_shown);
    if (icon_shown) icon->setSprite(stage->icon);
  }
  if (ui::Label* l = StageText.get()) {
    const std::string text = stage ? stage->text : std::string();
    if (l->text() != text) Loc::SetPlainText(*l, text);
    // Without an icon the text takes the whole cell.
    const float width = icon_shown ? kStageCellWidth - kStageIconSize - kit::Theme::Current().spacing.xs : kStageCellWidth;
    if (ui::RectTransform* r = l->rectTransform(); r && r->sizeDelta().x != width) r->setSizeDelta({width, r->sizeDelta().y});
  }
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

EventBoardRowUI* EventBoardRowUI::Build(kit::Parent parent, const std::string& name, float height, bool stage_cell) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  kit::ImageElement bg = kit::Image(parent, th.ButtonSprite(), th.palette.raised, name);
  bg.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, height - 6);
  bg.Raycast(false);
  auto* row = bg.object()->AddComponent<EventBoardRowUI>();
  row->Background = bg.image();
  // A row with a stage cell gives the name room from the rank's column too.
  const float rank_width = stage_cell ? kStageRankWidth : 72;
  kit::LabelElement rank = kit::Label(bg, "", kit::TextStyle::Number).Name("Rank");
  rank.Anchors({0, 0}, {0, 1}).Pivot({0, 0.5f}).Size(rank_width, 0).Pos(sp.s, 0).Align(ui::HAlign::Center).AutoSize();
  kit::LabelElement label = kit::Label(bg, "", kit::TextStyle::Body).Name("Name");
  kit::ImageElement flag = kit::Image(bg, nullptr, Color::white(), "Flag");
  flag.Anchors({0, 0.5f}, {0, 0.5f}).Pivot({0, 0.5f}).Size(kFlagWidth, kFlagWidth * 2 / 3).Pos(sp.s + rank_width + sp.s, 0).Raycast(false);
  row->Flag = flag.image();
  // With a stage cell the score's column is narrower, and the stage stands between it and the name.
  const float score_width = stage_cell ? kStageScoreWidth : 200;
  const float right = stage_cell ? sp.s + score_width + sp.s + kStageCellWidth + sp.xs : 220.0f;
  label.Anchors({0, 0}, {1, 1}).Fill(ui::Padding{sp.s + rank_width + sp.s + kFlagWidth + sp.s, right, 0, 0}).Align(ui::HAlign::Left).Wrap();
  // A long name ends in an ellipsis before the score rather than running under it.
  if (ui::Label* l = label.label()) l->setOverflow(ui::TextOverflow::Ellipsis);
  kit::LabelElement score = kit::Label(bg, "", kit::TextStyle::Number).Name("Score");
  score.Anchors({1, 0}, {1, 1}).Pivot({1, 0.5f}).Size(score_width, 0).Pos(-sp.s, 0).Align(ui::HAlign::Right).AutoSize();
  if (stage_cell) {
    // The stage's icon, then its text, which shrinks or ends in an ellipsis rather than growing.
    const float cell_right = sp.s + score_width + sp.s;
    kit::ImageElement icon = kit::Image(bg, nullptr, Color::white(), "StageIcon");
    icon.Anchors({1, 0.5f}, {1, 0.5f}).Pivot({0, 0.5f}).Size(kStageIconSize, kStageIconSize)
        .Pos(-(cell_right + kStageCellWidth), 0).Raycast(false);
    icon.object()->SetActive(false);
    row->StageIcon = icon.image();
    kit::LabelElement stage = kit::Label(bg, "", kit::TextStyle::Small).Name("Stage");
    stage.Anchors({1, 0}, {1, 1}).Pivot({1, 0.5f}).Size(kStageCellWidth - kStageIconSize - sp.xs, 0).Pos(-cell_right, 0);
    stage.Align(ui::HAlign::Left).AutoSize();
    if (ui::Label* l = stage.label()) l->setOverflow(ui::TextOverflow::Ellipsis);
    row->StageText = stage.label();
  }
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
    kit::ImageElement panel = popup->BuildFrame(root, {672, 1210}, true);
    // The rows scroll: a short screen shows fewer of them rather than smaller ones.
    popup->shortest_panel = kRowsTop + 3 * kRowHeight + 96 + 2 * sp.l;

    kit::LabelElement description = kit::Label(panel, "", kit::TextStyle::Small).Name("Description");
    // Two lines at the smallest size end a few pixels above the header card.
    description.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 54).Pos(0, -(72 + sp.l + 44 + 30));
    description.Align(ui::HAlign::Center).Wrap().AutoSize();
    popup->DescriptionText = description.label();

    const EventScreens* screens = EventScreens::Of(mode);
    const bool stage_shown = screens && screens->board_stage;
    const float header = kOwnHeight + kHeaderGap + (stage_shown ? kStageHeight + kHeaderGap : 0);
    const float rows_top = kHeaderTop + header;
    // The own rank on the left, the own score on the right, each under its caption.
    kit::ImageElement own = kit::Image(panel, th.ButtonSprite(), pal.raised, "Header");
    own.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.m, kOwnHeight).Pos(0, -kHeaderTop).Raycast(false);
    popup->HeaderRoot = own.object();
    auto cell = [&](const char* name, float from, float to, const char* caption_key, Ref<ui::Label>& caption,
                    Ref<ui::Label>& value, ui::HAlign align) {
      kit::LabelElement c = kit::Label(own, "", kit::TextStyle::Muted).Name(std::string(name) + "Caption");
      c.Anchors({from, 1}, {to, 1}).Pivot({0.5f, 1}).Size(-2 * sp.m, 32).Pos(0, -sp.xs).Align(align);
      Loc::Set(*c.label(), caption_key);
      caption = c.label();
      kit::LabelElement v = kit::Label(own, "-", kit::TextStyle::Number).Name(name);
      v.Anchors({from, 0}, {to, 0}).Pivot({0.5f, 0}).Size(-2 * sp.m, 44).Pos(0, sp.xs + 2).Align(align);
      value = v.label();
    };
    cell("MyRank", 0, kRankCellStacked, "Events.Board.Rank", popup->RankHeaderText, popup->MyRankText, ui::HAlign::Left);
    cell("MyScore", kRankCellStacked, 1, "Events.Board.Score", popup->ScoreHeaderText, popup->MyScoreText, ui::HAlign::Right);
    if (stage_shown) {
      // The stage: its icon, its name over a bar of the share cleared, and the share in percent.
      kit::ImageElement stage = kit::Image(panel, th.ButtonSprite(), pal.raised, "Stage");
      stage.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.m, kStageHeight);
      stage.Pos(0, -(kHeaderTop + kOwnHeight + kHeaderGap)).Raycast(false);
      popup->StageRoot = stage.object();
      kit::ImageElement icon = kit::Image(stage, nullptr, Color::white(), "StageIcon");
      icon.Anchors({0, 0.5f}, {0, 0.5f}).Pivot({0, 0.5f}).Size(52, 52).Pos(sp.s, 0).Raycast(false);
      popup->StageIcon = icon.image();
      const float left = sp.s + 52 + sp.m;
      kit::LabelElement name = kit::Label(stage, "", kit::TextStyle::Body).Name("StageName");
      name.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Fill(ui::Padding{left, sp.m + 88, 2, kStageHeight - 38});
      name.Align(ui::HAlign::Left);
      if (ui::Label* l = name.label()) l->setOverflow(ui::TextOverflow::Ellipsis);
      popup->StageNameText = name.label();
      kit::ImageElement track = kit::Box(stage, pal.panel, "StageTrack");
      track.Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Size(-(left + sp.m + 88), 12).Pos(left, 10).Raycast(false);
      kit::ImageElement fill = kit::Box(track, pal.success, "StageFill");
      fill.Anchors({0, 0}, {0, 1}).Pivot({0, 0.5f}).Size(0, 0).Pos(0, 0).Raycast(false);
      popup->StageProgressFill = fill.image();
      kit::LabelElement percent = kit::Label(stage, "0%", kit::TextStyle::Number).Name("StagePercent");
      percent.Anchors({1, 0}, {1, 1}).Pivot({1, 0.5f}).Size(88, 0).Pos(-sp.m, 0).Align(ui::HAlign::Right);
      popup->StageProgressText = percent.label();
    }
    // Under a stage panel a short (landscape) screen keeps two rows in view rather than smaller text.
    popup->shortest_panel += header - (stage_shown ? kRowHeight : 0);

    kit::Element rows = kit::Rect(panel, "Rows").Fill(ui::Padding{sp.m, sp.m, rows_top, RowsBottom()});
    popup->RowsRoot = rows.object();
    kit::ScrollListElement scroll = kit::ScrollList(rows).Name("List").Fill(0);
    gameui::AddScrollCue(scroll.object());
    auto* list = scroll.object()->AddComponent<widgets::VirtualScrollList>();
    list->layout.RowHeight = kRowHeight - kRowSpacing;
    list->layout.Spacing = kRowSpacing;
    list->layout.RowWidth = 0;
    list->layout.TopPadding = 0;
    list->layout.BottomPadding = 0;
    const bool stage_cell = screens && screens->row_stage;
    list->rowTemplate = [stage_cell] {
      return EventBoardRowUI::Build(kit::Parent(nullptr), "Row", kRowHeight, stage_cell)->gameObject();
    };
    popup->List = list;
    kit::Parent content(scroll.scroll()->content());
    auto line = [&](const char* name, Color color) {
      kit::LabelElement l = kit::Label(content, "", kit::TextStyle::Caption).Name(name).Color(color);
      l.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, kLineHeight).Align(ui::HAlign::Center);
      // A rule on each side of the caption.
      kit::Box(l, color.WithAlpha(0.7f), "RuleLeft").Anchors({0, 0.5f}, {0.27f, 0.5f}).Size(0, 2).Pos(0, 0).Raycast(false);
      kit::Box(l, color.WithAlpha(0.7f), "RuleRight").Anchors({0.73f, 0.5f}, {1, 0.5f}).Size(0, 2).Pos(0, 0).Raycast(false);
      l.object()->SetActive(false);
      return l.label();
    };
    popup->PromotionLine = line("PromotionLine", pal.success);
    popup->RelegationLine = line("RelegationLine", pal.warning);
    // Over the list, so it draws above the rows it covers; an opaque fill hides what scrolls under it.
    EventBoardRowUI* sticky = EventBoardRowUI::Build(rows, "StickyRow", kRowHeight, stage_cell);
    sticky->gameObject()->SetActive(false);
    popup->StickyRow = sticky;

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
    // Alone at the bottom, it takes the middle.
    if (!(s && s->progress)) {
      ui::RectTransform* r = b->GetComponent<ui::RectTransform>();
      r->setAnchors({0.5f, 0}, {0.5f, 0});
      r->setPivot({0.5f, 0});
      r->setAnchoredPosition({0, r->anchoredPosition().y});
    }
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
  if (widgets::VirtualScrollList* list = List.get())
    list->Init([this](ui::RectTransform* row, int index) { BindRow(row, index); });
  ShowTimer(true);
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
  ShowTimer(true);
  RefreshStage();
  // The live score moves between board answers: the header follows it once a second.
  if (Time::unscaledTime() >= next_header_) {
    next_header_ = Time::unscaledTime() + 1;
    RefreshHeader();
    if (const EventScreens* s = Screens(); s && s->own_row_by_live_score && !shown_.rows.empty()) dirty_ = true;
  }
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

void EventBoardPopup::RefreshHeader() {
  EventSystem* sys = System();
  const EventScreens* s = Screens();
  if (!sys || !s) return;
  const EventScore score = OwnScore(*sys);
  std::int32_t rank = score.HasScore() ? sys->RankFor(score) : 0;
  if (rank < 1 && own_index_ >= 0) rank = shown_.rows[static_cast<std::size_t>(own_index_)].rank;
  if (ui::Label* l = MyRankText.get()) {
    const std::string text = rank > 0 ? std::to_string(rank) : "-";
    if (l->text() != text) Loc::SetText(*l, text);
  }
  if (ui::Label* l = MyScoreText.get()) {
    const std::string text = s->FormatScore(score);
    if (l->text() != text) Loc::SetText(*l, text);
  }
}

EventScore EventBoardPopup::OwnScore(EventSystem& sys) {
  const EventScore live = sys.IsJoined() ? sys.LiveScore() : EventScore{};
  return live.HasScore() ? live : sys.state().Best();
}

std::optional<RowStage> EventBoardPopup::StageOf(const EventScreens& s, const BoardRowView& row) {
  if (!s.row_stage) return std::nullopt;
  return s.row_stage(row.own && s.own_stage ? s.own_stage() : row.stage);
}

void EventBoardPopup::RefreshStage() {
  const EventScreens* s = Screens();
  GameObject* root = StageRoot.get();
  if (!root || !s || !s->board_stage) return;
  const BoardStage stage = s->board_stage();
  // The icon may change under the same name (the own system's newest planet).
  if (stage.name != shown_stage_ || stage.icon.get() != shown_stage_icon_) {
    shown_stage_ = stage.name;
    shown_stage_icon_ = stage.icon.get();
    if (ui::Label* l = StageNameText.get()) Loc::SetPlainText(*l, stage.name);
    if (ui::Image* icon = StageIcon.get()) {
      icon->gameObject()->SetActive(stage.icon != nullptr);
      if (stage.icon) icon->setSprite(stage.icon);
    }
  }
  const float p = std::isfinite(stage.progress01) ? std::clamp(stage.progress01, 0.0f, 1.0f) : 0.0f;
  if (ui::Image* fill = StageProgressFill.get()) {
    ui::RectTransform* r = fill->rectTransform();
    if (r->anchorMax().x != p) r->setAnchorMax({p, r->anchorMax().y});
  }
  const std::string text = stage.progress_text.empty() ? std::to_string(static_cast<int>(std::floor(p * 100))) + "%"
                                                        : stage.progress_text;
  if (ui::Label* l = StageProgressText.get(); l && l->text() != text) Loc::SetText(*l, text);
  // The name and its bar take what the icon and the share leave: without an icon they start at the
  // panel's edge, and a short share ("3/10") leaves the name the room a narrow panel needs.
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  const float left = StageIcon && StageIcon->gameObject()->activeSelf() ? sp.s + 52 + sp.m : sp.m;
  ui::Label* share = StageProgressText.get();
  const float right = sp.m + (share ? std::clamp(share->preferredWidth() + sp.s, 48.0f, 88.0f) : 88.0f);
  if (ui::Label* l = StageNameText.get())
    if (ui::RectTransform* r = l->rectTransform(); r && (r->offsetMin().x != left || r->offsetMax().x != -right)) {
      r->setOffsetMin({left, r->offsetMin().y});
      r->setOffsetMax({-right, r->offsetMax().y});
    }
  ui::RectTransform* fill = StageProgressFill ? StageProgressFill->rectTransform() : nullptr;
  Transform* track_t = fill ? fill->transform()->parent() : nullptr;
  if (auto* track = track_t ? ui::RectTransform::On(track_t->gameObject()) : nullptr;
      track && (track->anchoredPosition().x != left || track->sizeDelta().x != -(left + right))) {
    track->setAnchoredPosition({left, track->anchoredPosition().y});
    track->setSizeDelta({-(left + right), track->sizeDelta().y});
  }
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
          const EventScreens* screens = self->Screens();
          if (screens && screens->board_failure_keeps_rows && !self->shown_.rows.empty()) return;
          const std::string& own = screens ? (a.disabled ? screens->board_unavailable_key : screens->board_failed_key)
                                           : std::string();
          self->ShowEmpty(!own.empty() ? own : a.disabled ? "Events.Unavailable" : "Events.LoadFailed");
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
  own_index_ = -1;
  sticky_.Unbind();
  if (widgets::VirtualScrollList* list = List.get()) list->SetCount(0);
  if (StickyRow) StickyRow->gameObject()->SetActive(false);
  for (ui::Label* l : {PromotionLine.get(), RelegationLine.get()})
    if (l) l->gameObject()->SetActive(false);
  if (ui::Label* l = EmptyText.get()) {
    l->gameObject()->SetActive(true);
    Loc::Set(*l, key);
  }
}

BoardRowView EventBoardPopup::OwnView(const BoardRowView& row) const {
  // The own row shows what the player has now, not what the server last heard.
  BoardRowView v = row;
  if (const EventSystem* sys = System(); sys && EventScore::Compare(sys->LiveScore(), v.score) > 0) v.score = sys->LiveScore();
  return v;
}

void EventBoardPopup::ShowRealRow(EventBoardRowUI* row, bool shown) const {
  if (!row) return;
  auto* group = row->GetComponent<ui::CanvasGroup>();
  if (!group) {
    if (shown) return;
    group = row->gameObject()->AddComponent<ui::CanvasGroup>();
  }
  group->setAlpha(shown ? 1.0f : 0.0f);
}

void EventBoardPopup::BindRow(ui::RectTransform* rect, int index) {
  auto* row = rect ? rect->GetComponent<EventBoardRowUI>() : nullptr;
  const EventScreens* s = Screens();
  if (!row || !s || index < 0 || index >= static_cast<int>(shown_.rows.size())) return;
  const BoardRowView& r = shown_.rows[static_cast<std::size_t>(index)];
  const BoardRowView v = r.own ? OwnView(r) : r;
  const std::optional<RowStage> stage = StageOf(*s, v);
  row->Bind(v, s->FormatScore(v.score), stage ? &*stage : nullptr);
  // A recycled row that showed the own row is shown again; the own row hides under its copy.
  ShowRealRow(row, !(index == own_index_ && sticky_.realRowHidden()));
}

void EventBoardPopup::PlaceOwnRow(BoardView& board, const BoardOwnRow& own, const std::string& name,
                                  const std::string& country_code) {
  for (const BoardRowView& r : board.rows)
    if (r.own) return;
  const std::size_t at = static_cast<std::size_t>(std::clamp<std::int64_t>(own.rank - 1, 0, static_cast<std::int64_t>(board.rows.size())));
  const std::int32_t rank = static_cast<std::int32_t>(at) + 1;
  for (std::size_t i = at; i < board.rows.size(); ++i)
    if (board.rows[i].rank >= rank) ++board.rows[i].rank;
  BoardRowView r;
  r.rank = rank;
  r.name = name;
  r.country_code = country_code;
  r.score = own.score;
  r.own = true;
  board.rows.insert(board.rows.begin() + static_cast<std::ptrdiff_t>(at), r);
}

void EventBoardPopup::PlaceOwnRowAt(BoardView& board, std::int32_t rank, const EventScore& score, bool keep,
                                    const std::string& name, const std::string& country_code) {
  BoardRowView own;
  own.name = name;
  own.country_code = country_code;
  for (auto it = board.rows.begin(); it != board.rows.end();) {
    if (!it->own) {
      ++it;
      continue;
    }
    own = *it;
    it = board.rows.erase(it);
  }
  board.own_pinned = false;
  if (keep) {
    own.own = true;
    own.score = score;
    const std::int64_t last = static_cast<std::int64_t>(board.rows.size());
    const auto at = static_cast<std::ptrdiff_t>(std::clamp<std::int64_t>(std::int64_t{rank} - 1, 0, last));
    board.rows.insert(board.rows.begin() + at, own);
  }
  for (std::size_t i = 0; i < board.rows.size(); ++i) board.rows[i].rank = static_cast<std::int32_t>(i) + 1;
}

EventBoardRowUI* EventBoardPopup::RowAt(int index) const {
  const widgets::VirtualScrollList* list = List.get();
  if (!list || index < 0 || index >= list->count() || list->firstBound() < 0) return nullptr;
  const int j = index - list->firstBound();
  if (j < 0 || j >= list->poolSize()) return nullptr;
  ui::RectTransform* rect = list->poolRow(j);
  return rect && rect->gameObject()->activeSelf() ? rect->GetComponent<EventBoardRowUI>() : nullptr;
}

void EventBoardPopup::Render() {
  const EventSystem* sys = System();
  const EventScreens* s = Screens();
  widgets::VirtualScrollList* list = List.get();
  if (!sys || !s || !list) return;
  shown_ = EventViewModel::Board(*sys, std::numeric_limits<std::size_t>::max());
  if (EventSystem* live = System(); s->own_row_by_live_score && live && sys->BoardLoaded()) {
    const EventScore score = OwnScore(*live);
    PlaceOwnRowAt(shown_, sys->RankFor(score), score, sys->IsJoined() || score.HasScore(), sys->DisplayName(),
                  sys->CountryCode());
  }
  if (s->own_row && sys->BoardLoaded())
    if (const std::optional<BoardOwnRow> own = s->own_row()) PlaceOwnRow(shown_, *own, sys->DisplayName(), sys->CountryCode());
  const int n = static_cast<int>(shown_.rows.size());
  if (ui::Label* l = EmptyText.get()) {
    l->gameObject()->SetActive(n == 0);
    const std::string& own = sys->BoardLoaded() ? s->board_empty_key : s->board_loading_key;
    if (n == 0) Loc::Set(*l, !own.empty() ? own : sys->BoardLoaded() ? "Events.NoMembers" : "Events.Loading");
  }
  own_index_ = -1;
  int promotion = -1, relegation = -1;
  for (int i = 0; i < n; ++i) {
    const BoardRowView& r = shown_.rows[static_cast<std::size_t>(i)];
    if (r.own) own_index_ = i;
    if (i == 0) continue;
    const BoardRowView& prev = shown_.rows[static_cast<std::size_t>(i - 1)];
    if (promotion < 0 && prev.promotes && !r.promotes) promotion = i;
    if (relegation < 0 && !prev.demotes && r.demotes) relegation = i;
  }
  std::vector<widgets::RowGap> gaps;
  if (promotion > 0) gaps.push_back({promotion, kLineHeight});
  if (relegation > 0) gaps.push_back({relegation, kLineHeight});
  list->SetGaps(&gaps);
  list->SetCount(n);
  auto place_line = [&](ui::Label* line, int before, const char* key) {
    if (!line) return;
    line->gameObject()->SetActive(before > 0);
    if (before <= 0) return;
    Loc::Set(*line, key);
    line->rectTransform()->setAnchoredPosition({0, -list->GapMarkerTopOffset(before, kLineHeight, kLineHeight)});
    line->transform()->SetAsLastSibling();
  };
  place_line(PromotionLine.get(), promotion, "Events.PromotionZone");
  place_line(RelegationLine.get(), relegation, "Events.RelegationZone");
  // The copy follows the own row's place; re-binding at the same place keeps a running pin.
  if (own_index_ < 0) {
    sticky_.Unbind();
  } else {
    const BoardRowView v = OwnView(shown_.rows[static_cast<std::size_t>(own_index_)]);
    if (!sticky_.bound() || sticky_.rank() != own_index_ + 1) sticky_.Bind(own_index_ + 1);
    if (EventBoardRowUI* row = StickyRow.get()) {
      const std::optional<RowStage> stage = StageOf(*s, v);
      row->Bind(v, s->FormatScore(v.score), stage ? &*stage : nullptr);
      // Rows scroll under the copy: the own row's tint, made opaque over the panel.
      if (ui::Image* b = row->Background.get()) {
        const kit::Palette& pal = kit::Theme::Current().palette;
        b->setColor(Color::Lerp(pal.panel, pal.action, 0.22f).WithAlpha(1));
      }
    }
    // The mode says whether a new own place (a new board, a climb) is centred again; scrolling by
    // hand is left alone.
    if (s->CentresOn(own_index_, scrolled_to_)) scroll_to_own_ = true;
  }
  RefreshHeader();
  LateUpdate();
}

void EventBoardPopup::FitHeader() {
  ui::RectTransform* own = HeaderRoot ? ui::RectTransform::On(HeaderRoot.get()) : nullptr;
  ui::RectTransform* stage = StageRoot ? ui::RectTransform::On(StageRoot.get()) : nullptr;
  ui::RectTransform* rows = RowsRoot ? ui::RectTransform::On(RowsRoot.get()) : nullptr;
  auto* panel = rows && rows->transform()->parent() ? ui::RectTransform::On(rows->transform()->parent()->gameObject()) : nullptr;
  auto* room = GetComponent<ui::RectTransform>();
  if (!own || !rows || !panel || !room) return;
  const kit::Spacing& sp = ui::kit::Theme::Current().spacing;
  const float single_top = kHeaderTop + kOwnHeight + kHeaderGap;
  const float stacked_top = single_top + (stage ? kStageHeight + kHeaderGap : 0);
  const float height = panel->rect().height;
  // Not laid out yet: the frame never makes the panel shorter than its shortest.
  if (height <= 0 || height + 0.5f < shortest_panel) return;
  if (panel_width_ <= 0) panel_width_ = panel->sizeDelta().x;
  // The column's buttons stand where the rows' right margin was, the rows keeping their width.
  const float growth = sp.l + kSideColumn;
  // A short, wide screen: the buttons go beside the rows, which then reach the panel's foot.
  const bool side = height - single_top - RowsBottom() < kFourRowsClear && room->rect().width - 32 >= panel_width_ + growth;
  const float bottom = side ? sp.l : RowsBottom();
  const bool beside = stage && height - stacked_top - bottom < kFourRowsClear;
  // The canvas takes the screen's size within the popup's first frames: until then its height is
  // not the screen's.
  if (const int frame = Time::frameCount(); frame != header_frame_) {
    header_frame_ = frame;
    if (header_frames_ < 3) ++header_frames_;
  }
  if (header_frames_ < 3 || (beside == header_side_by_side_ && side == buttons_beside_)) return;
  // The list's view changed height: the own row is centred again.
  if (scrolled_to_ >= 0) scroll_to_own_ = true;
  if (side != buttons_beside_) {
    buttons_beside_ = side;
    PlaceButtons(side);
    panel->setSizeDelta({panel_width_ + (side ? growth : 0), panel->sizeDelta().y});
    rows->setOffsetMin({rows->offsetMin().x, bottom});
    rows->setOffsetMax({-(sp.m + (side ? growth : 0)), rows->offsetMax().y});
  }
  if (stage && beside != header_side_by_side_) {
    header_side_by_side_ = beside;
    const float m = sp.m;
    if (beside) {
      own->setAnchors({0, 1}, {kOwnShareBeside, 1});
      own->setSizeDelta({-1.5f * m, kOwnHeight});
      own->setAnchoredPosition({0.25f * m, -kHeaderTop});
      stage->setAnchors({kOwnShareBeside, 1}, {1, 1});
      stage->setSizeDelta({-1.5f * m, kStageHeight});
      stage->setAnchoredPosition({-0.25f * m, -(kHeaderTop + (kOwnHeight - kStageHeight) / 2)});
    } else {
      own->setAnchors({0, 1}, {1, 1});
      own->setSizeDelta({-2 * m, kOwnHeight});
      own->setAnchoredPosition({0, -kHeaderTop});
      stage->setAnchors({0, 1}, {1, 1});
      stage->setSizeDelta({-2 * m, kStageHeight});
      stage->setAnchoredPosition({0, -(kHeaderTop + kOwnHeight + kHeaderGap)});
    }
    const float split = beside ? kRankCellBeside : kRankCellStacked;
    // Narrower cells keep their texts on one line, shrinking them if they must.
    if (beside)
      for (const Ref<ui::Label>& l : {RankHeaderText, MyRankText, ScoreHeaderText, MyScoreText, StageNameText})
        if (l) ui::kit::LabelElement(l->gameObject()).Wrap(false).AutoSize();
    for (const Ref<ui::Label>& l : {RankHeaderText, MyRankText})
      if (ui::RectTransform* r = l ? l->rectTransform() : nullptr) r->setAnchors({0, r->anchorMin().y}, {split, r->anchorMax().y});
    for (const Ref<ui::Label>& l : {ScoreHeaderText, MyScoreText})
      if (ui::RectTransform* r = l ? l->rectTransform() : nullptr) r->setAnchors({split, r->anchorMin().y}, {1, r->anchorMax().y});
  }
  rows->setOffsetMax({rows->offsetMax().x, -(header_side_by_side_ || !stage ? single_top : stacked_top)});
}

void EventBoardPopup::PlaceButtons(bool side) {
  ui::RectTransform* rewards = RewardsButton ? RewardsButton->GetComponent<ui::RectTransform>() : nullptr;
  if (!rewards) return;
  if (!rewards_bar_) {
    rewards_bar_ = BarPlace{rewards->anchorMin(), rewards->anchorMax(), rewards->pivot(), rewards->anchoredPosition(),
                            rewards->sizeDelta()};
  }
  if (!side) {
    rewards->setAnchors(rewards_bar_->anchor_min, rewards_bar_->anchor_max);
    rewards->setPivot(rewards_bar_->pivot);
    rewards->setAnchoredPosition(rewards_bar_->position);
    rewards->setSizeDelta(rewards_bar_->size);
    return;
  }
  // The progress button keeps the bar's right corner, the column's foot; the rewards stand above it.
  const float l = ui::kit::Theme::Current().spacing.l, s = ui::kit::Theme::Current().spacing.s;
  const bool progress = ProgressButton && ProgressButton->gameObject()->activeSelf();
  rewards->setAnchors({1, 0}, {1, 0});
  rewards->setPivot({1, 0});
  rewards->setSizeDelta({kSideColumn, kButtonHeight});
  rewards->setAnchoredPosition({-l, l + (progress ? kButtonHeight + s : 0)});
}

void EventBoardPopup::LateUpdate() {
  EventPopup::LateUpdate();
  FitHeader();
  widgets::VirtualScrollList* list = List.get();
  ui::ScrollView* sv = list ? list->scrollRect : nullptr;
  if (list && !sv) sv = list->GetComponent<ui::ScrollView>();
  ui::RectTransform* content = sv ? sv->content() : nullptr;
  ui::RectTransform* viewport = sv ? sv->ViewRect() : nullptr;
  EventBoardRowUI* copy = StickyRow.get();
  if (!content || !viewport || !copy) return;
  const float view_height = viewport->rect().height;
  if (scroll_to_own_ && own_index_ >= 0 && view_height > 0) {
    // The own row is centred as far as the list allows.
    scroll_to_own_ = false;
    scrolled_to_ = own_index_;
    const float content_height = list->layout.ContentHeight(list->count());
    const float centred = EventStickyRow::CentredScroll(list->RowTopOffset(own_index_), list->layout.RowHeight,
                                                        view_height, content_height);
    // No row cut through its text under the header.
    const float y = list->layout.WholeTopRowScroll(centred, list->count(), std::max(0.0f, content_height - view_height));
    const Vec2 at = content->anchoredPosition();
    content->setAnchoredPosition({at.x, y});
    list->SetCount(list->count());  // re-places the pooled rows at the new scroll
  }
  const bool was_hidden = sticky_.realRowHidden();
  const float top = own_index_ >= 0 ? list->RowTopOffset(own_index_) - content->anchoredPosition().y : 0;
  const StickyEdge edge = sticky_.Update(top, list->layout.RowHeight, view_height, Time::unscaledDeltaTime());
  if (copy->gameObject()->activeSelf() != sticky_.pinned()) copy->gameObject()->SetActive(sticky_.pinned());
  if (sticky_.pinned()) {
    ui::RectTransform* r = copy->GetComponent<ui::RectTransform>();
    const float y = edge == StickyEdge::Top ? 1.0f : 0.0f;
    r->setAnchors({0, y}, {1, y});
    r->setPivot({0.5f, y});
    r->setAnchoredPosition({0, 0});
    const float k = sticky_.scale();
    copy->transform()->setLocalScale({k, k, 1});
  }
  if (was_hidden != sticky_.realRowHidden()) ShowRealRow(RowAt(own_index_), !sticky_.realRowHidden());
}

}  // namespace orv::events
