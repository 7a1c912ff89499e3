#pragma once
// The run-time effects toolkit: every weapon-like effect of the game is built from here without
// authored templates. Glow lines (line renderers on one shared additive glow material), spark
// systems that only emit on demand, the two generated textures behind them, the scene's "[FX]"
// root for loose effects, and the weapon-feel settings that beams, bolts and impacts read.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/texture.h"

namespace orv::weapons {

class RuntimeFx {
 public:
  // Look settings, clamped to their ranges; throws away the cached textures and materials so
  // the next request rebuilds them. Renderers made earlier keep the old material.
  static void Configure(float glow_width_mul, float beam_core_fraction, float spark_core_fraction,
                        float core_sharpness);
  // Feel settings, clamped to their ranges; resets the impact effects so they are rebuilt.
  static void ConfigureWeaponFeel(float bolt_flicker_interval, float bolt_jaggedness, std::int32_t bolt_subdivisions,
                                  float beam_width_punch, bool impact_flash_enabled, float impact_flash_size,
                                  float dig_dust_per_second);

  static float GlowWidthMultiplier() { return glow_width_mul_; }
  static float BeamCoreFraction() { return beam_core_fraction_; }
  static float SparkCoreFraction() { return spark_core_fraction_; }
  static float CoreSharpness() { return core_sharpness_; }

  // The feel settings; the setters store without clamping.
  static float BoltFlickerInterval() { return bolt_flicker_interval_; }
  static void SetBoltFlickerInterval(float v) { bolt_flicker_interval_ = v; }
  static float BoltJaggedness() { return bolt_jaggedness_; }
  static void SetBoltJaggedness(float v) { bolt_jaggedness_ = v; }
  static std::int32_t BoltSubdivisions() { return bolt_subdivisions_; }
  static void SetBoltSubdivisions(std::int32_t v) { bolt_subdivisions_ = v; }
  static float BeamWidthPunch() { return beam_width_punch_; }
  static void SetBeamWidthPunch(float v) { beam_width_punch_ = v; }
  static bool ImpactFlashEnabled() { return impact_flash_enabled_; }
  static void SetImpactFlashEnabled(bool v) { impact_flash_enabled_ = v; }
  static float ImpactFlashSize() { return impact_flash_size_; }
  static void SetImpactFlashSize(float v) { impact_flash_size_ = v; }
  static float DigDustPerSecond() { return dig_dust_per_second_; }
  static void SetDigDustPerSecond(float v) { dig_dust_per_second_ = v; }

  // The "[FX]" object at the scene root (made again after a scene change destroyed it).
  static Transform* SceneFxRoot();

  // A glow line under `parent`, disabled until its effect shows it: world-space points,
  // width glow multiplier x width at both ends, rounded corners and caps, sorting order 4.
  static LineRenderer* NewLine(Transform* parent, const std::string& name, const Color& colour, float width,
                               int position_count);
  // Gives a line the gradient from `start` to `end`. Lines that already have it are left alone:
  // setting the colours builds a new gradient (two allocations) and counts as a change of the
  // line's style, and most lines keep their colours for many frames.
  static void SetLineColors(LineRenderer* line, const Color& start, const Color& end);
  // A spark system under `parent` that never emits on its own: world-space particles of
  // glow multiplier x size, fading out over their life, sorting order 5, at most 1024.
  static ParticleSystem* NewSparkSystem(Transform* parent, const Color& colour, float size, float lifetime,
                                        float speed);
  // `count` particles at a world point with the system's own start values.
  static void EmitAt(ParticleSystem* system, const Vec3& position, int count);

  static const MaterialPtr& SharedLineMaterial();
  static const MaterialPtr& SharedParticleMaterial();
  // A new additive glow material over `texture` (its red channel the core, its alpha the halo),
  // for a view that draws its own glow quads; the unlit particle shader when the glow one is missing.
  static MaterialPtr NewGlowMaterial(const char* name, const Texture2DPtr& texture);
  // The soft beam profile (4 along x 64 across) and the soft dot (32 x 32).
  static const Texture2DPtr& BeamTexture();
  static const Texture2DPtr& DotTexture();

  static float SmoothStep01(float edge0, float edge1, float x);

  // The effects' clock: scaled game seconds (Time::time) unless a driver sets its own.
  static float Now() { return clock_ ? clock_() : DefaultNow(); }
  static void SetClock(std::function<float()> clock) { clock_ = std::move(clock); }

  // Every setting back to its default and every cached object forgotten (a fresh process).
  static void ResetToDefaults();

  static constexpr const char* kGlowShaderName = "Orvantis/FxGlowLine";
  // The points of a glow line's rounded joints.
  static constexpr int kRoundCornerVertices = 2;

 private:
  static float DefaultNow();
  static void DropLooks();

  static inline float glow_width_mul_ = 3.0f;
  static inline float beam_core_fraction_ = 0.12f;
  static inline float spark_core_fraction_ = 0.18f;
  static inline float core_sharpness_ = 4.0f;
  static inline float bolt_flicker_interval_ = 0.08f;
  static inline float bolt_jaggedness_ = 0.14f;
  static inline std::int32_t bolt_subdivisions_ = 2;
  static inline float beam_width_punch_ = 1.6f;
  static inline bool impact_flash_enabled_ = true;
  static inline float impact_flash_size_ = 0.35f;
  static inline float dig_dust_per_second_ = 20.0f;
  static inline Hook<float()> clock_{"RuntimeFx::Clock"};
};

// The glow textures' channels for a normalised distance d from the centre (0) to the edge (1):
// the hard core in red, the soft halo in alpha. Exposed for the tests of the looks.
std::uint8_t FxCoreMask(double d, double fraction);
std::uint8_t FxHalo(double d);

}  // namespace orv::weapons
