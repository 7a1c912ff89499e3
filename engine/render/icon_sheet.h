#pragma once
// The interface's icon set: simple geometric line icons of one stroke weight with a soft glow,
// drawn by code. The index of each icon is stable (labels write it as `<sprite=N>` and saved or
// authored text may carry it): new icons are added at the end, never renumbered.
//
// Every icon look lives in icon_sheet.cpp, so real art can replace the set in one place.
#include "engine/base/math_types.h"
#include "engine/render/sprite_factory.h"

namespace orv {

enum IconGlyph : int {
  kIconCredits = 0,  // a coin
  kIconGem = 1,
  kIconEnergy = 2,    // a bolt
  kIconPrestige = 3,  // a star
  kIconLock = 4,
  kIconCheck = 5,
  kIconClock = 6,
  kIconPlus = 7,
  kIconClose = 8,
  kIconUpgrade = 9,   // an arrow up
  kIconSettings = 10, // a gear
  kIconInfo = 11,
  kIconWarning = 12,
  kIconPlay = 13,
  kIconPlanet = 14,
  kIconCrystal = 15,  // a hexagonal crystal: the event modes' gem
  kIconDarkMatter = 16,  // a ringed void: the supernova layer's dark matter
  kIconSatelliteCurrency = 17,  // a satellite with two panels
  kIconBlock = 18,    // a cube: a planet's cells
  kIconDyson = 19,    // a star inside a broken ring: the Dyson event
  kIconSun = 20,      // a disc with eight rays: the solar event
  kIconSprout = 21,   // a stem with two leaves: the terraform event
  kIconChest = 22,    // a chest with a rounded lid, its seam and clasp
  kIconCount = 23,
};

// "credits", "gem", ... ("" out of range).
const char* IconGlyphName(int index);

// One icon as a size x size image in `color` (straight alpha): a stroke of one weight, a faint
// fill of its inside and a soft glow around it. Transparent for an index out of range.
PixelImage RenderIconGlyph(int index, int size, const Color& color);

}  // namespace orv
