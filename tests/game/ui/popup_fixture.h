#pragma once
// A fresh engine with the popup factory on its canvas, driven headless on the fixed-step driver,
// with the log captured and a few popups to open.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/render/layers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "game/seams/popup_hooks.h"
#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"
#include "tests/support/ui_scene.h"

namespace orv::gameui::testing {

// A popup that records what the stack does to it.
class ProbePopup : public Popup {
 public:
  static inline std::vector<std::string>* journal = nullptr;
  static inline bool throw_in_init = false;
  std::string tag = "probe";
  bool instanceOnly = false;
  // Set by Init: whether the popup was on the stack at that moment.
  bool onStackAtInit = false;

  void Init(Action on_complete) override {
    SetCallback(std::move(on_complete));
    if (auto* p = GamePopupController::Instance()) {
      for (Popup* open : p->OpenPopups()) onStackAtInit |= open == this;
    }
    Note("init");
    if (throw_in_init) throw std::runtime_error("init failed");
  }
  void OnHide() override { Note("on hide"); }
  bool ClosesOnlyByInstance() const override { return instanceOnly; }
  void Note(const std::string& what) const {
    if (journal) journal->push_back(tag + " " + what);
  }
};

// A popup that takes the weapon-info kind's data.
class WeaponProbePopup final : public Popup, public PopupInput<AttackKind> {
 public:
  AttackKind weapon = AttackKind::Basic;
  void SetInput(const AttackKind& w) override { weapon = w; }
  void Init(Action on_complete) override { SetCallback(std::move(on_complete)); }
};

inline Template ProbeTemplate(std::string tag, bool close_on_dark = true, bool instance_only = false) {
  return [tag, close_on_dark, instance_only] {
    auto popup = ui::kit::Popup(nullptr, tag, {500, 400});
    auto* p = popup.object()->AddComponent<ProbePopup>();
    p->tag = tag;
    p->closeOnClickDark = close_on_dark;
    p->instanceOnly = instance_only;
    return popup.object();
  };
}

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::ResetHeadlessUiScene(720, 1280);
    log::SetEnabled(true);
    log::SetSink([this](log::Level, const std::string& line) { log_lines.push_back(line); });
    ProbePopup::journal = &journal;
    ProbePopup::throw_in_init = false;
    GamePopupController::InEventEconomy = [this] { return in_event_economy; };
    GamePopupController::IsAwayFromOwnPlanet = [this] { return away; };
    popups = GamePopupController::Create();
  }
  void TearDown() override {
    ProbePopup::journal = nullptr;
    ProbePopup::throw_in_init = false;
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    PopupFactory::Installed = {};
    log::SetSink(nullptr);
  }

  bool Logged(const std::string& part) const {
    for (const auto& l : log_lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  bool DarkOn() const { return popups->darkImage && popups->darkImage->gameObject()->activeSelf(); }
  // Objects under the popup canvas besides the backdrop and toasts, once destroys have run.
  int PopupObjects() {
    driver.RunFrames(1);
    int n = 0;
    Transform* canvas = popups->popupCanvas->transform();
    for (int i = 0; i < canvas->childCount(); ++i) {
      GameObject* go = canvas->GetChild(i)->gameObject();
      if (go != popups->darkImage->gameObject() && !go->GetComponent<WarningUI>()) ++n;
    }
    return n;
  }

  FixedStepDriver driver{1.0 / 30.0};
  GamePopupController* popups = nullptr;
  std::vector<std::string> log_lines;
  std::vector<std::string> journal;
  bool in_event_economy = false;
  bool away = false;
};

}  // namespace orv::gameui::testing
