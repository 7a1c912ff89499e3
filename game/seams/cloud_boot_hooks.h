#pragma once
// The cloud save's start-up decision as the boot gate calls it. Until the cloud save exists the
// decision is made at once: the game continues on the local save.
#include <functional>

#include "engine/core/hook.h"
#include "engine/platform/log.h"

namespace orv {

struct CloudSaveBoot {
  using Callback = std::function<void()>;
  struct Handlers {
    Hook<void()> prepare_boot;
    // (onDecided, onNeedUserChoice); onDecided runs exactly once.
    Hook<void(Callback, Callback)> begin_boot_reconcile;
    Hook<void()> abandon_boot_reconcile;
  };
  static inline Handlers Installed;

  static void PrepareBoot() {
    if (Installed.prepare_boot) Installed.prepare_boot();
  }
  static void BeginBootReconcile(Callback on_decided, Callback on_need_user_choice) {
    if (Installed.begin_boot_reconcile) {
      Installed.begin_boot_reconcile(std::move(on_decided), std::move(on_need_user_choice));
      return;
    }
    log::Info("CloudSave", "No cloud save service; continuing on the local save.");
    if (on_decided) on_decided();
  }
  static void AbandonBootReconcile() {
    if (Installed.abandon_boot_reconcile) Installed.abandon_boot_reconcile();
  }
};

}  // namespace orv
