#pragma once
// The shell's scenes: "StarterScene" (service root, boot gate, loading screen) and
// "GameplayScene" (the state holder; the run, HUD and pages join it as they are built).
namespace orv {

// Registers both scene builders.
void RegisterShellScenes();

}  // namespace orv
