// The planets' icon sprites: drawn once per authored planet and configuration, redrawn for another.
#include "game/events/terraform/scene/terraform_planet_icons.h"

#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "game/events/terraform/planet_icon.h"

namespace orv::terraform {
namespace {

// The kept sprites are static state, so they are cleared around each test; otherwise the counts
// would depend on which tests ran before.
class PlanetIconsTest : public ::testing::Test {
 protected:
  void SetUp() override { TerraformPlanetIcons::Clear(); }
  void TearDown() override { TerraformPlanetIcons::Clear(); }
  std::function<std::vector<Color32>()> Painter() {
    return [this] {
      // Counts how often a picture is really painted. Get should call the painter only when it has
      // no sprite for the request.
      ++draws;
      return PaintPlanetIcon(nullptr, 3, {});
    };
  }
  int draws = 0;
  // Both hold the same value on purpose: configurations are told apart by address, not by content.
  const int config_a = 0, config_b = 0;
};

TEST_F(PlanetIconsTest, OneDrawPerAuthoredPlanetAndConfiguration) {
  const SpritePtr first = TerraformPlanetIcons::Get(&config_a, 4, Painter());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "TerraformPlanet 4");
  EXPECT_EQ(TerraformPlanetIcons::Get(&config_a, 4, Painter()), first);
  EXPECT_EQ(draws, 1);
  // The painter draws the same picture for both numbers, so a different sprite shows that the
  // number is part of the key.
  EXPECT_NE(TerraformPlanetIcons::Get(&config_a, 5, Painter()), first);
  EXPECT_EQ(TerraformPlanetIcons::Kept(), 2);
  // Another configuration starts over.
  const SpritePtr other = TerraformPlanetIcons::Get(&config_b, 4, Painter());
  EXPECT_NE(other, first);
  EXPECT_EQ(TerraformPlanetIcons::Kept(), 1);
  EXPECT_EQ(draws, 3);
  // Without a configuration there is no sprite, and the painter is not called: the count stays at
  // 3.
  EXPECT_EQ(TerraformPlanetIcons::Get(nullptr, 4, Painter()), nullptr);
  EXPECT_EQ(draws, 3);
}

TEST_F(PlanetIconsTest, SpriteOfTheWholePicture) {
  const SpritePtr s = TerraformPlanetIcons::Make(PaintPlanetIcon(nullptr, 1, {}), 2);
  ASSERT_NE(s, nullptr);
  const auto* texture = s->GetTexture().get();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), kPlanetIconSide);
  EXPECT_EQ(texture->GetFilterMode(), FilterMode::Point);
  EXPECT_EQ(texture->WrapModeU(), WrapMode::Clamp);
  // As many pixels per unit as the picture is wide makes the sprite one unit wide.
  EXPECT_FLOAT_EQ(s->PixelsPerUnit(), static_cast<float>(kPlanetIconSide));
  EXPECT_EQ(s->NormalizedPivot(), Vec2(0.5f, 0.5f));
  // A picture of the wrong size makes no sprite.
  EXPECT_EQ(TerraformPlanetIcons::Make(std::vector<Color32>(10), 2), nullptr);
}

}  // namespace
}  // namespace orv::terraform
