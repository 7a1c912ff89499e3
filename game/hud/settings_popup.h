#pragma once
// The settings popup: music and sound volumes with an on/off word each, block-break particles,
// the language, the nickname, the account block and the community invite. The options and the
// account live in their services; the popup reaches them through SettingsPopupHooks, which the
// shell installs (unset: defaults are shown and the actions do nothing).
#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/core/hook.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/seams/popup_hooks.h"
#include "game/ui/popup.h"
#include "game/ui/popup_kind.h"

namespace orv::gameui {

struct SettingsPopupHooks {
  // Volumes in [0, 1] and the particles flag.
  static inline Hook<float()> MusicVolume{"SettingsPopupHooks::MusicVolume"};
  static inline Hook<float()> AudioVolume{"SettingsPopupHooks::AudioVolume"};
  static inline Hook<void(float)> SetMusicVolume{"SettingsPopupHooks::SetMusicVolume"};
  static inline Hook<void(float)> SetAudioVolume{"SettingsPopupHooks::SetAudioVolume"};
  static inline Hook<bool()> ParticlesEnabled{"SettingsPopupHooks::ParticlesEnabled"};
  static inline Hook<void(bool)> SetParticlesEnabled{"SettingsPopupHooks::SetParticlesEnabled"};
  static inline Hook<std::string()> LanguageName{"SettingsPopupHooks::LanguageName"};
  static inline Hook<std::string()> DisplayName{"SettingsPopupHooks::DisplayName"};
  static inline Hook<void()> OpenLanguagePicker{"SettingsPopupHooks::OpenLanguagePicker"};
  static inline Hook<void(std::function<void()> done)> OpenNicknamePopup{"SettingsPopupHooks::OpenNicknamePopup"};
  // Opens a link outside the game.
  static inline Hook<void(const std::string&)> OpenUrl{"SettingsPopupHooks::OpenUrl"};
  static inline Hook<bool()> HideCommunity{"SettingsPopupHooks::HideCommunity"};

  // The account service. Operations report their outcome as a message for a toast ("" = none).
  using Done = std::function<void(const std::string& message)>;
  static inline Hook<bool()> IsLinked{"SettingsPopupHooks::IsLinked"};
  static inline Hook<bool()> ShouldReconnect{"SettingsPopupHooks::ShouldReconnect"};
  static inline Hook<bool()> LocalSaveFresh{"SettingsPopupHooks::LocalSaveFresh"};
  static inline Hook<std::string()> CurrentEmail{"SettingsPopupHooks::CurrentEmail"};
  static inline Hook<std::string()> LastLinkedEmail{"SettingsPopupHooks::LastLinkedEmail"};
  static inline Hook<std::string()> FormatLastSync{"SettingsPopupHooks::FormatLastSync"};
  static inline Hook<void(Done)> SignOut{"SettingsPopupHooks::SignOut"};
  static inline Hook<void(Done)> SyncNow{"SettingsPopupHooks::SyncNow"};
  static inline Hook<void(Done)> DeleteAccount{"SettingsPopupHooks::DeleteAccount"};
  static inline Hook<void()> Reconnect{"SettingsPopupHooks::Reconnect"};
  static inline Hook<void(bool sign_in, std::function<void()> done)> OpenAccountPopup{"SettingsPopupHooks::OpenAccountPopup"};
  static inline Signal<> AccountStateChanged;
  // The toast and the confirm dialog; unset: the popup stack's.
  static inline Hook<void(const std::string&)> ShowWarning{"SettingsPopupHooks::ShowWarning"};
  static inline Hook<void(const std::string& title, const std::string& body, const std::string& yes,
                          std::function<void(bool)> answer)>
      Confirm{"SettingsPopupHooks::Confirm"};

  static void Reset();
};

extern const PopupKind kSettingsPopup;

class SettingsPopup final : public Popup {
 public:
  // The community invite in its two forms; deployment settings.
  static inline std::string CommunityAppUrl = "orvantis-chat://invite/orvantis";
  static inline std::string CommunityWebUrl = "https://chat.orvantis.example/invite/orvantis";
  static constexpr float CommunityFallbackDelay = 0.15f;
  static constexpr float PanelHeight = 1000;

  Ref<ui::Slider> MusicSlider, SfxSlider;
  Ref<ui::Label> MusicStateLabel, SfxStateLabel, CurrentNameText, LanguageValueText;
  Ref<GameObject> ParticlesCheckMark, CommunityButton;
  Ref<ui::Label> AccountButtonText, AccountValueText, CloudStatusText;
  Ref<GameObject> AccountButton, SyncButton, DeleteAccountButton, AccountLoadingImage;

  static Template MakeTemplate();

  void Init(Action on_complete) override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  void OnMusicChanged(float v);
  void OnSfxChanged(float v);
  void OnParticlesClicked();
  void OnCommunityClicked();
  void OnAccountClicked();
  void OnSyncClicked();
  void OnDeleteAccountClicked();
  void Close();

  void RefreshAccount();
  void RefreshName();
  void UpdateParticlesMark();
  static void UpdateLabel(ui::Label* label, float value);
  bool AccountBusy() const { return account_busy_; }
  bool CommunityFallbackPending() const { return fallback_pending_; }

 private:
  void SetAccountBusy(bool busy);
  void Toast(const std::string& message);
  SettingsPopupHooks::Done Finish();

  bool account_busy_ = false;
  bool fallback_pending_ = false;
  double fallback_at_ = 0;
  ScopedConnection account_changed_;
};

}  // namespace orv::gameui
