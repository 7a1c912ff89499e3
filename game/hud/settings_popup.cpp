/*
 * Builds the settings window, fills it from static hooks and sends the player's changes back
 * through them. The template lambda creates the rows and stores the widgets the component later
 * updates; Init then reads the hooks and subscribes to account changes. Sign-out, sync and
 * deletion share one busy flag: it is raised before the hook is called and dropped by the
 * completion that Finish makes, and each change redraws the account block. Callbacks that touch
 * the popup hold a Ref to it and test it first, since they can run after the popup is gone. The
 * community button tries an app link, then a web page from Update.
 */
#include "game/hud/settings_popup.h"

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv::gameui {

const PopupKind kSettingsPopup{"SettingsPopup", {.missing = MissingGroup::Warning}};

namespace kit = ui::kit;

// The hooks are static and outlive any one popup, so a reset must drop both the functions and the
// listeners on AccountStateChanged. Afterwards the popup still works on its defaults: volumes read
// 1, particles read as on, the account reads as a guest and the buttons whose hook is empty do
// nothing.
void SettingsPopupHooks::Reset() {
  MusicVolume = AudioVolume = nullptr;
  SetMusicVolume = SetAudioVolume = nullptr;
  ParticlesEnabled = nullptr;
  SetParticlesEnabled = nullptr;
  LanguageName = DisplayName = nullptr;
  OpenLanguagePicker = nullptr;
  OpenNicknamePopup = nullptr;
  OpenUrl = nullptr;
  HideCommunity = nullptr;
  IsLinked = ShouldReconnect = LocalSaveFresh = nullptr;
  CurrentEmail = LastLinkedEmail = FormatLastSync = nullptr;
  SignOut = SyncNow = DeleteAccount = nullptr;
  Reconnect = nullptr;
  OpenAccountPopup = nullptr;
  AccountStateChanged.Clear();
  ShowWarning = nullptr;
  Confirm = nullptr;
}

namespace {
using H = SettingsPopupHooks;
// An empty std::function throws when called, so optional hooks are read through these two helpers.
// The fallback is chosen per call: an unset ParticlesEnabled gives true and shows the check mark,
// while an unset HideCommunity gives false and keeps the community button visible.
bool Ask(const std::function<bool()>& f, bool fallback) { return f ? f() : fallback; }
std::string Read(const std::function<std::string()>& f) { return f ? f() : std::string(); }

// One row: a caption on the left, the control on the right.
kit::Element Row(kit::Parent parent, const std::string& caption, float height = 96) {
  auto row = kit::Rect(parent, "Row").Preferred(-1, height);
  // The caption's share of the row (Fill first: it stretches over the whole row); a long one shrinks.
  kit::Label(row, caption, kit::TextStyle::Body).Fill(ui::Padding{0, 12, 0, 0}).Anchors({0, 0}, {0.42f, 1})
      .Align(ui::HAlign::Left).AutoSize();
  return row;
}
}  // namespace

// Nothing is built here; the returned lambda creates the object tree when it is run, so the
// Loc::Get captions are looked up at that moment. Widgets whose content changes later are stored
// on the component and are left blank or with a placeholder until Init fills them.
Template SettingsPopup::MakeTemplate() {
  return [] {
    const auto& th = kit::Theme::Current();
    auto popup = kit::Popup(nullptr, Loc::Get("Popups.Settings.Title"), {640, PanelHeight});
    auto* p = popup.object()->AddComponent<SettingsPopup>();
    auto body = popup.body();
    // Button handlers capture this Ref by value instead of the raw pointer, so a late call finds
    // it empty rather than reaching a destroyed component.
    Ref<SettingsPopup> self(p);
    // Captures by reference because it is called only while the tree is being built. The OnChanged
    // handler inside it outlives that scope and therefore copies self and music.
    auto slider_row = [&](const char* key, Ref<ui::Slider>& slider, Ref<ui::Label>& state, bool music) {
      auto row = Row(body, Loc::Get(key));
      // The row is split by fractions: caption up to 0.42, slider 0.42 to 0.82, state text from
      // 0.84. On a row 500 units wide that is 210 for the caption, 200 for the slider and the last
      // 80 for the text.
      auto s = kit::Slider(row, 0, 1, 1).Anchors({0.42f, 0.5f}, {0.82f, 0.5f}).Pivot({0.5f, 0.5f}).Size(0, 56);
      slider = s.slider();
      state = kit::Label(row, "", kit::TextStyle::Muted).Anchors({0.84f, 0}, {1, 1}).Fill().Align(ui::HAlign::Right).label();
      // Fill stretches the label over the whole row and so overrides the anchors given before it;
      // they are set again here to keep the text off the slider.
      if (auto* r = state->GetComponent<ui::RectTransform>()) r->setAnchors({0.84f, 0}, {1, 1});
      s.OnChanged([self, music](float v) {
        if (!self) return;
        if (music) self->OnMusicChanged(v);
        else self->OnSfxChanged(v);
      });
    };
    slider_row("Popups.Settings.Music", p->MusicSlider, p->MusicStateLabel, true);
    slider_row("Popups.Settings.SoundFx", p->SfxSlider, p->SfxStateLabel, false);

    auto particles = Row(body, Loc::Get("Popups.Settings.Particles"));
    auto check = kit::Button(particles, "", kit::Accent::Success, kit::ButtonKind::Secondary)
                     .Anchor({1, 0.5f})
                     .Size(88, 72)
                     .OnClick([self] { if (self) self->OnParticlesClicked(); });
    p->ParticlesCheckMark = kit::Icon(check, kIconCheck, 44).object();

    auto language = Row(body, Loc::Get("Popups.Settings.Language"));
    auto lang_button = kit::Button(language, "", kit::Accent::Action, kit::ButtonKind::Secondary)
                           .Anchors({0.42f, 0.5f}, {1, 0.5f})
                           .Pivot({0.5f, 0.5f})
                           .Size(0, 72)
                           .OnClick([] { if (H::OpenLanguagePicker) H::OpenLanguagePicker(); });
    p->LanguageValueText = lang_button.caption();

    auto name = Row(body, Loc::Get("Popups.Settings.Nickname"));
    auto name_button = kit::Button(name, "-", kit::Accent::Action, kit::ButtonKind::Secondary)
                           .Anchors({0.42f, 0.5f}, {1, 0.5f})
                           .Pivot({0.5f, 0.5f})
                           .Size(0, 72)
                           .OnClick([self] {
                             // The nickname popup gets a callback that rereads the name when it
                             // reports back. The inner test of self covers this popup closing in
                             // the meantime.
                             if (H::OpenNicknamePopup) H::OpenNicknamePopup([self] { if (self) self->RefreshName(); });
                           });
    p->CurrentNameText = name_button.caption();

    // The account block: who is signed in, the last sync, and its actions.
    auto account = Row(body, Loc::Get("Popups.Settings.Account"), 150);
    p->AccountValueText = kit::Label(account, "", kit::TextStyle::Body).Anchors({0.42f, 0.5f}, {1, 1}).label();
    if (auto* r = p->AccountValueText->GetComponent<ui::RectTransform>()) {
      // With zero offsets the label's edges lie exactly on its anchors. In this 150-unit row the
      // account name takes the top 67.5 units and the sync status the bottom 75, leaving 7.5
      // between them.
      r->setAnchors({0.42f, 0.55f}, {1, 1});
      r->setOffsetMin({0, 0});
      r->setOffsetMax({0, 0});
    }
    p->AccountValueText->setAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    p->CloudStatusText = kit::Label(account, "", kit::TextStyle::Muted).label();
    if (auto* r = p->CloudStatusText->GetComponent<ui::RectTransform>()) {
      r->setAnchors({0, 0}, {1, 0.5f});
      r->setOffsetMin({0, 0});
      r->setOffsetMax({0, 0});
    }
    p->CloudStatusText->setAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    auto actions = kit::Row(body).Preferred(-1, 88).ControlSize(true, true).Expand(true, true);
    auto acc_button = kit::Button(actions, "", kit::Accent::Action).OnClick([self] { if (self) self->OnAccountClicked(); });
    p->AccountButton = acc_button.object();
    p->AccountButtonText = acc_button.caption();
    p->SyncButton = kit::Button(actions, Loc::Get("Popups.Settings.Sync"), kit::Accent::Action, kit::ButtonKind::Secondary)
                        .OnClick([self] { if (self) self->OnSyncClicked(); })
                        .object();
    p->DeleteAccountButton =
        kit::Button(actions, Loc::Get("Popups.Settings.DeleteAccount"), kit::Accent::Warning, kit::ButtonKind::Secondary)
            .OnClick([self] { if (self) self->OnDeleteAccountClicked(); })
            .object();
    // Sits in the account row, not among the action buttons, so it stays visible while
    // RefreshAccount hides those during an operation.
    p->AccountLoadingImage = kit::Icon(account, kIconClock, 44).Anchor({0.42f, 0.75f}).object();

    p->CommunityButton = kit::Button(body, Loc::Get("Popups.Settings.Community"), kit::Accent::Gems)
                             .Preferred(-1, th.spacing.button_height)
                             .OnClick([self] { if (self) self->OnCommunityClicked(); })
                             .object();
    kit::Button(popup.buttons(), Loc::Get("Common.Close"), kit::Accent::Action)
        .OnClick([self] { if (self) self->Close(); });
    return popup.object();
  };
}

// Must run after the template has built the widgets. Missing volume hooks count as full volume.
void SettingsPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  const float music = H::MusicVolume ? H::MusicVolume() : 1.f;
  const float sfx = H::AudioVolume ? H::AudioVolume() : 1.f;
  // Set without notifying, because a normal change would run OnMusicChanged or OnSfxChanged and
  // write the value just read back through the hooks.
  if (MusicSlider) MusicSlider->SetValueWithoutNotify(music);
  if (SfxSlider) SfxSlider->SetValueWithoutNotify(sfx);
  UpdateLabel(MusicStateLabel.get(), music);
  UpdateLabel(SfxStateLabel.get(), sfx);
  if (CommunityButton) CommunityButton->SetActive(!Ask(H::HideCommunity, false));
  UpdateParticlesMark();
  RefreshName();
  if (LanguageValueText) Loc::SetText(*LanguageValueText, Read(H::LanguageName));
  if (AccountButton) {
    // The signal reports only later changes, so the current state is drawn once by hand right
    // after. The connection is kept because the handler captures this, and OnDestroy has to cut
    // it.
    account_changed_ = H::AccountStateChanged.Connect(this, [this] { RefreshAccount(); });
    RefreshAccount();
  }
}

// Anything above zero counts as on: 0.01 shows the "On" text, exactly 0 shows "Off".
void SettingsPopup::UpdateLabel(ui::Label* label, float value) {
  if (label) Loc::SetText(*label, Loc::Get(value > 0 ? "Common.On" : "Common.Off"));
}

void SettingsPopup::OnMusicChanged(float v) {
  if (H::SetMusicVolume) H::SetMusicVolume(v);
  UpdateLabel(MusicStateLabel.get(), v);
}

void SettingsPopup::OnSfxChanged(float v) {
  if (H::SetAudioVolume) H::SetAudioVolume(v);
  UpdateLabel(SfxStateLabel.get(), v);
}

void SettingsPopup::OnParticlesClicked() {
  // A toggle needs the current value, so both hooks must be set. The mark is then reread from the
  // hook instead of being flipped, so it shows the state that was really stored.
  if (H::SetParticlesEnabled && H::ParticlesEnabled) H::SetParticlesEnabled(!H::ParticlesEnabled());
  UpdateParticlesMark();
}

void SettingsPopup::UpdateParticlesMark() {
  if (ParticlesCheckMark) ParticlesCheckMark->SetActive(Ask(H::ParticlesEnabled, true));
}

void SettingsPopup::RefreshName() {
  if (!CurrentNameText) return;
  const std::string name = Read(H::DisplayName);
  // Nicknames come from players: shown as plain text, never as markup.
  Loc::SetPlainText(*CurrentNameText, name.empty() ? "-" : name);
}

// Picks one of three states in order: linked, signed out with a known earlier account, guest.
// Linked is tested first, so ShouldReconnect has no effect while an account is linked. The last
// two share the sign-in caption and differ in the name and status shown.
void SettingsPopup::RefreshAccount() {
  if (!AccountButton) return;
  const bool linked = Ask(H::IsLinked, false);
  std::string value, button, status;
  if (linked) {
    value = Read(H::CurrentEmail);
    button = Loc::Get("Popups.Settings.SignOut");
    status = Loc::Get("Popups.Settings.LastSync", Read(H::FormatLastSync));
  } else if (Ask(H::ShouldReconnect, false)) {
    value = Read(H::LastLinkedEmail);
    button = Loc::Get("Popups.Settings.SignIn");
    status = Loc::Get("Popups.Settings.SignedOutStatus");
  } else {
    value = Loc::Get("Popups.Settings.Guest");
    button = Loc::Get("Popups.Settings.SignIn");
    status = Loc::Get("Popups.Settings.GuestStatus");
  }
  // The value can be an e-mail address, which is outside text, so it is set as plain text like the
  // nickname.
  if (AccountValueText) Loc::SetPlainText(*AccountValueText, value);
  if (AccountButtonText) Loc::SetText(*AccountButtonText, button);
  if (CloudStatusText) Loc::SetText(*CloudStatusText, status);
  // While busy, the account, sync and delete buttons are all hidden and the clock is shown, which
  // keeps a second operation from being started. Otherwise sync and delete need a linked account.
  AccountButton->SetActive(!account_busy_);
  if (AccountLoadingImage) AccountLoadingImage->SetActive(account_busy_);
  if (SyncButton) SyncButton->SetActive(linked && !account_busy_);
  if (DeleteAccountButton) DeleteAccountButton->SetActive(linked && !account_busy_);
}

void SettingsPopup::SetAccountBusy(bool busy) {
  account_busy_ = busy;
  // RefreshAccount returns early when there is no account button, so the clock is switched here as
  // well.
  if (AccountLoadingImage) AccountLoadingImage->SetActive(busy);
  RefreshAccount();
}

void SettingsPopup::Toast(const std::string& message) {
  if (message.empty()) return;
  if (H::ShowWarning) H::ShowWarning(message);
  else if (auto* p = GamePopupController::Instance()) p->ShowWarning(message, WarningUI::AnimationType::AnchorMove);
}

// The completion of an account operation: its toast shows even after the popup is gone; the
// busy state is only cleared on a popup that still exists.
SettingsPopupHooks::Done SettingsPopup::Finish() {
  // Toast is a member and cannot be used once the popup is destroyed, so the lambda repeats its
  // logic with statics only and touches self last. An empty message shows nothing but still ends
  // the busy state.
  Ref<SettingsPopup> self(this);
  return [self](const std::string& message) {
    if (!message.empty()) {
      if (H::ShowWarning) H::ShowWarning(message);
      else if (auto* p = GamePopupController::Instance()) p->ShowWarning(message, WarningUI::AnimationType::AnchorMove);
    }
    if (self) self->SetAccountBusy(false);
  };
}

void SettingsPopup::OnAccountClicked() {
  if (account_busy_) return;
  Ref<SettingsPopup> self(this);
  if (Ask(H::IsLinked, false)) {
    // Runs when the player answers, which may be much later, so the popup and the hook are tested
    // again. Busy is raised before SignOut: if the hook completes at once, Finish clears the flag
    // afterwards and the buttons come back.
    auto go = [self](bool yes) {
      if (!yes || !self || !H::SignOut) return;
      self->SetAccountBusy(true);
      H::SignOut(self->Finish());
    };
    if (H::Confirm)
      H::Confirm(Loc::Get("Popups.Confirm.SignOut.Title"), Loc::Get("Popups.Confirm.SignOut.Body"),
                 Loc::Get("Popups.Confirm.SignOut.Confirm"), go);
    else if (auto* p = GamePopupController::Instance())
      p->ShowConfirmPopup(Loc::Get("Popups.Confirm.SignOut.Title"), Loc::Get("Popups.Confirm.SignOut.Body"),
                          Loc::Get("Popups.Confirm.SignOut.Confirm"), Loc::Get("Common.Cancel"), go);
    return;
  }
  if (Ask(H::ShouldReconnect, false)) {
    if (H::Reconnect) H::Reconnect();
    RefreshAccount();
    return;
  }
  if (H::OpenAccountPopup)
    H::OpenAccountPopup(Ask(H::LocalSaveFresh, false), [self] { if (self) self->RefreshAccount(); });
}

void SettingsPopup::OnSyncClicked() {
  // The hook is tested before busy is raised; without it no completion would ever arrive to lower
  // the flag again.
  if (account_busy_ || !H::SyncNow) return;
  SetAccountBusy(true);
  H::SyncNow(Finish());
}

void SettingsPopup::OnDeleteAccountClicked() {
  if (account_busy_) return;
  Ref<SettingsPopup> self(this);
  // Same order as for signing out: answer, popup and hook are checked first, then busy is raised,
  // then the operation starts.
  auto go = [self](bool yes) {
    if (!yes || !self || !H::DeleteAccount) return;
    self->SetAccountBusy(true);
    H::DeleteAccount(self->Finish());
  };
  if (H::Confirm)
    H::Confirm(Loc::Get("Popups.Confirm.DeleteAccount.Title"), Loc::Get("Popups.Confirm.DeleteAccount.Body"),
               Loc::Get("Popups.Confirm.DeleteAccount.Confirm"), go);
  else if (auto* p = GamePopupController::Instance())
    p->ShowConfirmPopup(Loc::Get("Popups.Confirm.DeleteAccount.Title"), Loc::Get("Popups.Confirm.DeleteAccount.Body"),
                        Loc::Get("Popups.Confirm.DeleteAccount.Confirm"), Loc::Get("Common.Cancel"), go);
}

void SettingsPopup::OnCommunityClicked() {
  // The fallback is armed before the app link is opened, so a pause that arrives during OpenUrl
  // can still cancel it. Unscaled time keeps the wait running when game time is slowed or stopped.
  // A second click starts the delay afresh.
  fallback_at_ = Time::unscaledTimeAsDouble() + CommunityFallbackDelay;
  fallback_pending_ = true;
  if (!CommunityAppUrl.empty() && H::OpenUrl) H::OpenUrl(CommunityAppUrl);
}

void SettingsPopup::Update() {
  if (!fallback_pending_ || Time::unscaledTimeAsDouble() < fallback_at_) return;
  // Cleared before opening, so one click leads to at most one web page.
  fallback_pending_ = false;
  if (!CommunityWebUrl.empty() && H::OpenUrl) H::OpenUrl(CommunityWebUrl);
}

void SettingsPopup::OnApplicationPause(bool paused) {
  // The chat app took over: the app link worked, so no web page follows.
  if (paused) fallback_pending_ = false;
}

void SettingsPopup::OnDestroy() { account_changed_.Disconnect(); }

// The controller receives the callback given to Init along with the request to close; with no
// controller nothing happens here.
void SettingsPopup::Close() {
  if (auto* p = GamePopupController::Instance()) p->CloseActivePopup(true, Callback());
}

}  // namespace orv::gameui
