/*
 * Holds a table of simplified flags, each made of colour stripes and at most one emblem, and
 * serves them as sprites looked up by country code. The table is built on first use, and drawing
 * turns its entries into sprites named by their codes. Start fills the public sprite list if
 * nobody has, then indexes that list by sprite name, so the name is what joins a sprite to its
 * country. Lookups read only this index: before Start they find nothing, and a miss gives the
 * unknown flag, which may still be null at that point.
 */
#include "game/online/views/country_flag_controller.h"

#include "engine/render/sprite_factory.h"

namespace orv::online {
namespace {

using E = FlagDesign::Emblem;

// Splits 0xRRGGBB into opaque channels: 0xFF9933 has the bytes 255, 153 and 51, which become 1.0,
// 0.6 and 0.2.
Color Hex(unsigned rgb) {
  return Color(((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, 1.f);
}

struct Entry {
  const char* code;
  FlagDesign design;
};

FlagDesign D(std::vector<unsigned> stripes, bool vertical = false, E emblem = E::None, unsigned emblem_rgb = 0xFFFFFF,
             Vec2 at = {0, 0}, float size = 0.5f) {
  FlagDesign d;
  for (unsigned s : stripes) d.stripes.push_back(Hex(s));
  d.vertical = vertical;
  d.emblem = emblem;
  d.emblemColor = Hex(emblem_rgb);
  d.emblemAt = at;
  d.emblemSize = size;
  return d;
}

// The stand-in designs. Content: extend or replace freely.
const std::vector<Entry>& Designs() {
  // Built once, on the first call, and then shared by reference. Codes should stay unique: a
  // second entry with the same code would still be drawn, but Start would index only the first.
  static const std::vector<Entry> designs = {
      {"US", D({0xB22234, 0xFFFFFF, 0xB22234, 0xFFFFFF, 0xB22234, 0xFFFFFF, 0xB22234}, false, E::Canton, 0x3C3B6E)},
      {"GB", D({0x012169}, false, E::Cross, 0xC8102E, {0, 0}, 0.55f)},
      {"DE", D({0x000000, 0xDD0000, 0xFFCE00})},
      {"FR", D({0x0055A4, 0xFFFFFF, 0xEF4135}, true)},
      {"IT", D({0x009246, 0xFFFFFF, 0xCE2B37}, true)},
      {"ES", D({0xAA151B, 0xF1BF00, 0xF1BF00, 0xAA151B})},
      {"NL", D({0xAE1C28, 0xFFFFFF, 0x21468B})},
      {"BE", D({0x000000, 0xFDDA24, 0xEF3340}, true)},
      {"IE", D({0x169B62, 0xFFFFFF, 0xFF883E}, true)},
      {"AT", D({0xED2939, 0xFFFFFF, 0xED2939})},
      {"PL", D({0xFFFFFF, 0xDC143C})},
      {"UA", D({0x0057B7, 0xFFD700})},
      {"RU", D({0xFFFFFF, 0x0039A6, 0xD52B1E})},
      {"SE", D({0x006AA7}, false, E::NordicCross, 0xFECC00)},
      {"NO", D({0xBA0C2F}, false, E::NordicCross, 0xFFFFFF)},
      {"DK", D({0xC8102E}, false, E::NordicCross, 0xFFFFFF)},
      {"FI", D({0xFFFFFF}, false, E::NordicCross, 0x002F6C)},
      {"CH", D({0xDA291C}, false, E::Cross, 0xFFFFFF, {0, 0}, 0.35f)},
      {"JP", D({0xFFFFFF}, false, E::Disc, 0xBC002D, {0, 0}, 0.6f)},
      {"KR", D({0xFFFFFF}, false, E::Disc, 0xCD2E3A, {0, 0}, 0.5f)},
      {"CN", D({0xDE2910}, false, E::Star, 0xFFDE00, {-0.9f, 0.45f}, 0.35f)},
      {"VN", D({0xDA251D}, false, E::Star, 0xFFFF00, {0, 0}, 0.6f)},
      {"TR", D({0xE30A17}, false, E::Disc, 0xFFFFFF, {-0.3f, 0}, 0.45f)},
      {"IN", D({0xFF9933, 0xFFFFFF, 0x138808}, false, E::Disc, 0x000080, {0, 0}, 0.22f)},
      {"BR", D({0x009C3B}, false, E::Diamond, 0xFFDF00, {0, 0}, 0.75f)},
      {"AR", D({0x74ACDF, 0xFFFFFF, 0x74ACDF}, false, E::Disc, 0xF6B40E, {0, 0}, 0.2f)},
      {"MX", D({0x006847, 0xFFFFFF, 0xCE1126}, true, E::Disc, 0x8C5A2B, {0, 0}, 0.25f)},
      {"CA", D({0xD80621, 0xFFFFFF, 0xFFFFFF, 0xD80621}, true, E::Star, 0xD80621, {0, 0}, 0.4f)},
      {"AU", D({0x00008B}, false, E::Star, 0xFFFFFF, {0.6f, -0.2f}, 0.3f)},
      {"ID", D({0xFF0000, 0xFFFFFF})},
      {"TH", D({0xA51931, 0xF4F5F8, 0x2D2A4A, 0x2D2A4A, 0xF4F5F8, 0xA51931})},
      {"PH", D({0x0038A8, 0xCE1126}, false, E::Disc, 0xFCD116, {-1.0f, 0}, 0.25f)},
      {"SA", D({0x006C35}, false, E::Diamond, 0xFFFFFF, {0, 0}, 0.15f)},
      {"EG", D({0xCE1126, 0xFFFFFF, 0x000000})},
      {"NG", D({0x008751, 0xFFFFFF, 0x008751}, true)},
      {"ZA", D({0xE03C31, 0x007749, 0x001489})},
  };
  return designs;
}

}  // namespace

std::vector<SpritePtr> CountryFlagController::DrawnFlags() {
  std::vector<SpritePtr> out;
  for (const Entry& e : Designs()) {
    SpritePtr s = SpriteFactory::Flag(e.design);
    // A design the factory can't draw is left out, so the list can be shorter than the table and
    // its code falls back to the unknown flag.
    if (!s) continue;
    // The factory shares sprites of one look; a named copy keeps every code's own name.
    auto named = std::make_shared<Sprite>(*s);
    named->name = e.code;
    out.push_back(std::move(named));
  }
  return out;
}

SpritePtr CountryFlagController::DrawnUnknownFlag() {
  // Works on a copy for the same reason as DrawnFlags: the name set below must not reach a sprite
  // shared with other users.
  auto s = std::make_shared<Sprite>(*SpriteFactory::Flag(D({0x3A4460}, false, E::Disc, 0x8A93B0, {0, 0}, 0.35f)));
  s->name = "Unknown";
  return s;
}

void CountryFlagController::Start() {
  if (CountryFlagSprites.empty()) CountryFlagSprites = DrawnFlags();
  if (!UnknownFlag) UnknownFlag = DrawnUnknownFlag();
  // emplace keeps the first sprite of a name and ignores later ones; null entries are skipped.
  // Sprites added to the list after this loop are not found by lookups.
  for (const SpritePtr& s : CountryFlagSprites)
    if (s) country_flag_dictionary_.emplace(s->name, s);
}

SpritePtr CountryFlagController::GetCountryFlag(const std::string& code) const {
  if (code.empty()) return UnknownFlag;
  auto it = country_flag_dictionary_.find(code);
  return it != country_flag_dictionary_.end() ? it->second : UnknownFlag;
}

// Tells a listed country from the fallback, which GetCountryFlag's result alone does not show.
bool CountryFlagController::HasCountry(const std::string& code) const {
  return country_flag_dictionary_.count(code) != 0;
}

}  // namespace orv::online
