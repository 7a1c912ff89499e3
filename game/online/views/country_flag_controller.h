#pragma once
// Country code -> flag sprite, for the player's country from the server-time answer. The flags are
// simple stand-ins drawn by the sprite factory (stripes and one emblem), kept in one table so real
// art can replace them; codes without a flag get the unknown flag.
#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"

namespace orv::online {

class CountryFlagController final : public Component {
 public:
  // Named sprites, one per country code; filled with the drawn stand-ins when empty at Start.
  std::vector<SpritePtr> CountryFlagSprites;
  SpritePtr UnknownFlag;

  void Start() override;
  // Exact (case-sensitive) lookup; the unknown flag for an empty or unlisted code.
  SpritePtr GetCountryFlag(const std::string& country_code) const;
  bool HasCountry(const std::string& country_code) const;

  // The drawn stand-ins, each sprite named by its code.
  static std::vector<SpritePtr> DrawnFlags();
  static SpritePtr DrawnUnknownFlag();

 private:
  std::map<std::string, SpritePtr> country_flag_dictionary_;
};

}  // namespace orv::online
