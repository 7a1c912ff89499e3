#pragma once
// The settings popup: music and sound volumes with an on/off word each, block-break particles,
// the language, the nickname, the account block and the community invite. The options and the
// account live in their services; the popup reaches them through SettingsPopupHooks, which the
// shell installs (unset: defaults are shown and the actions do nothing).
#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/ui/popup.h"
#include "game/ui/popup_hooks.h"

namespace orv::gameui {

struct SettingsPopupHooks {
  // Volumes in [0, 1] and the particles flag.
  static inline std::function<float()> MusicVolume, AudioVolume;
  static inline std::function<void(float)> SetMusicVolume, SetAudioVolume;
  static inline std::function<bool()> ParticlesEnabled;
  static inline std::function<void(bool)> SetParticlesEnabled;
  static inline std::function<std::string()> LanguageName, DisplayName;
  static inline std::function<void()> OpenLanguagePicker;
  static inline std::function<void(std::function<void()> done)> OpenNicknamePopup;
  // Opens a link outside the game.
  static inline std::function<void(const std::string&)> OpenUrl;
  static inline std::function<bool()> HideCommunity;

  // The account service. Operations report their outcome as a message for a toast ("" = none).
  using Done = std::function<void(const std::string& message)>;
  static inline std::function<bool()> IsLinked, ShouldReconnect, LocalSaveFresh;
  static inline std::function<std::string()> CurrentEmail, LastLinkedEmail, FormatLastSync;
  static inline std::function<void(Done)> SignOut, SyncNow, DeleteAccount;
  static inline std::function<void()> Reconnect;
  static inline std::function<void(bool sign_in, std::function<void()> done)> OpenAccountPopup;
  static inline Signal<> AccountStateChanged;
  // The toast and the confirm dialog; unset: the popup stack's.
  static inline std::function<void(const std::string&)> ShowWarning;
  static inline std::function<void(const std::string& title, const std::string& body, const std::string& yes,
                                   std::function<void(bool)> answer)>
      Confirm;

  static void Reset();
};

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
