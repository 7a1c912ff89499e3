/*
 * Forwards gameplay reports from static functions to one shared table of hooks, one hook per kind
 * of report. Each function tests only its own hook, so a partly filled table works: the reports
 * with a handler go through and the others are dropped. Nothing is queued or replayed, so a report
 * made before its hook is set is lost.
 */
#pragma once
// The analytics event catalogue as far as the player state reports into it. The analytics
// subsystem installs the handlers; an absent handler drops the report.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/hook.h"

namespace orv {

struct GameTracking {
  // Several signatures take neighbouring arguments of the same type, so swapping two of them still
  // compiles; keep the order here and in the forwarding functions below in step.
  struct Handlers {
    Hook<void(std::int32_t kind, std::int32_t unlock_index)> weapon_unlocked;
    Hook<void()> weapon_upgraded;
    Hook<void()> onboarding_progress_changed;
    Hook<void(std::int32_t type, std::int32_t rarity, const std::string& item_id, std::int32_t level,
              const std::string& source)>
        item_equipped;
    Hook<void(const std::string& target_item_id, std::int32_t fodder_count, std::int32_t levels_gained,
              std::int32_t level_after)>
        item_salvaged;
    Hook<void(std::int32_t skill_kind, bool is_new, std::int32_t unlock_order)> skill_rolled;
    Hook<void(std::int32_t skill_kind, std::int32_t slot, std::int32_t equipped_count, const std::string& source)>
        skill_equipped;
    Hook<void()> skill_activated;
    Hook<void(const std::string& previous_code, const std::string& new_code)> language_changed;
  };
  // Being inline, this is a single table for the whole program, whichever source files include the
  // header.
  static inline Handlers Installed;

  // A ship skill was activated in the run.
  static void SkillActivated() {
    if (Installed.skill_activated) Installed.skill_activated();
  }
  // The player switched the game's language.
  static void LanguageChanged(const std::string& previous_code, const std::string& new_code) {
    if (Installed.language_changed) Installed.language_changed(previous_code, new_code);
  }
  static void WeaponUnlocked(std::int32_t kind, std::int32_t index) {
    if (Installed.weapon_unlocked) Installed.weapon_unlocked(kind, index);
  }
  static void WeaponUpgraded() {
    if (Installed.weapon_upgraded) Installed.weapon_upgraded();
  }
  static void OnboardingProgressChanged() {
    if (Installed.onboarding_progress_changed) Installed.onboarding_progress_changed();
  }
  static void ItemEquipped(std::int32_t type, std::int32_t rarity, const std::string& item_id, std::int32_t level,
                           const std::string& source) {
    if (Installed.item_equipped) Installed.item_equipped(type, rarity, item_id, level, source);
  }
  // The three counts are passed by position: fodder 3, gained 2, after 7 reach the handler as
  // fodder_count 3, levels_gained 2, level_after 7.
  static void ItemSalvaged(const std::string& target, std::int32_t fodder, std::int32_t gained, std::int32_t after) {
    if (Installed.item_salvaged) Installed.item_salvaged(target, fodder, gained, after);
  }
  // Repeat rolls are forwarded too, with is_new false; the handler has to tell them apart.
  static void SkillRolled(std::int32_t kind, bool is_new, std::int32_t order) {
    if (Installed.skill_rolled) Installed.skill_rolled(kind, is_new, order);
  }
  static void SkillEquipped(std::int32_t kind, std::int32_t slot, std::int32_t count, const std::string& source) {
    if (Installed.skill_equipped) Installed.skill_equipped(kind, slot, count, source);
  }
};

}  // namespace orv
