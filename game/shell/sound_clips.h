#pragma once
// The game's own sound set, synthesised in code at start-up: soft tones on a C-major pentatonic
// scale (C D E G A), short and never harsh, and a calm looping music track. Every generated sound
// of the game is described in sound_clips.cpp, so recordings can replace them by name later.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/clip_registry.h"

namespace orv::sound_clips {

// The names of the game's sounds, as the shipped audio configuration asks for them.
inline constexpr std::string_view kClick = "sfx.click";
inline constexpr std::string_view kPopupOpen = "sfx.popup_open";
inline constexpr std::string_view kUpgradeFail = "sfx.upgrade_fail";
inline constexpr std::string_view kGemPickup = "sfx.gem_pickup";
inline constexpr std::string_view kChestEarned = "sfx.chest_earned";
inline constexpr std::string_view kChestOpen = "sfx.chest_open";
inline constexpr std::string_view kItemReveal = "sfx.item_reveal";
inline constexpr std::string_view kPurchaseSuccess = "sfx.purchase_success";
inline constexpr std::string_view kWeaponUnlock = "sfx.weapon_unlock";
inline constexpr std::string_view kWeaponUpgrade = "sfx.weapon_upgrade";
inline constexpr std::string_view kSkillActivate = "sfx.skill_activate";
inline constexpr std::string_view kPlanetComplete = "sfx.planet_complete";
inline constexpr std::string_view kPrestige = "sfx.prestige";
inline constexpr std::string_view kMusic = "music.calm";

// Every sound of the set (one-shots, weapon and block sounds, loops and the music).
std::span<const std::string_view> Names();
// The loops (weapon loops and the music): they must join seamlessly.
bool IsLoop(std::string_view name);

inline constexpr int kSampleRate = 22050;

// Synthesises the set into the registry; names already registered (a recording, or an earlier
// call) are kept, so calling it again costs nothing.
void Register(AudioClipRegistry& registry, int sample_rate = kSampleRate);
// The sounds of the set not named in `skip`, synthesised. Pure: safe on a worker thread.
std::vector<ClipPtr> Synthesize(const std::vector<std::string>& skip, int sample_rate = kSampleRate);

}  // namespace orv::sound_clips
