/*
 * Turns the JSON text of a creative, or of a set of runtime assets, into a typed record or a
 * single error text. ReadCreative and ReadRuntimeAssets share ReadChecked, which limits the size,
 * parses, runs CheckShape on the raw JSON, converts it, and then runs CheckRanges or CheckAssets
 * on the finished record. The checks stop at the first problem by throwing Fail through Bad;
 * ReadChecked catches it, so callers look at a result. The two records are checked apart from each
 * other: CheckTemplates compares the names a creative uses with the asset tables, and ShooterFor,
 * GateFor and SparkFor then resolve them.
 */
#include "creatives/config.h"

#include "creatives/images.h"

#include <cmath>
#include <filesystem>
#include <utility>

namespace orv::creatives {

// Looks at the Ov flags alone, so a value filled in without its flag does not count as an
// override.
bool WeaponOverrides::HasAny() const {
  return OvFireRate || OvDamage || OvColor || OvProjectileSpeed || OvProjectileSize || OvImpactRadius ||
         OvShotCount || OvPelletCount || OvBeamWidth || OvExplosionRadius || OvPulseRadius || OvDisplay;
}

// Copies each flagged value over the weapon in place; fields without their flag keep what w
// already has. A null w is a no-op.
void WeaponOverrides::ApplyTo(WeaponConfig* w) const {
  if (!w) return;
  if (OvFireRate) w->FireRate = FireRate;
  if (OvDamage) w->Damage = Damage;
  if (OvColor) w->Color = Color;
  if (OvProjectileSpeed) w->ProjectileSpeed = ProjectileSpeed;
  if (OvProjectileSize) w->ProjectileSize = ProjectileSize;
  if (OvImpactRadius) w->ImpactRadiusCells = ImpactRadiusCells;
  if (OvShotCount) w->ShotCount = ShotCount;
  if (OvPelletCount) w->PelletCount = PelletCount;
  if (OvBeamWidth) w->BeamWidth = BeamWidth;
  if (OvExplosionRadius) w->ExplosionRadiusCells = ExplosionRadiusCells;
  if (OvPulseRadius) w->PulseRadiusCells = PulseRadiusCells;
  // One flag covers three fields, so each has its own "not set" value: empty text or a negative
  // price keeps the weapon's own. A price of 0 is applied, while an override cannot blank a name
  // or an icon.
  if (OvDisplay) {
    if (!DisplayName.empty()) w->DisplayName = DisplayName;
    if (Price >= 0) w->Price = Price;
    if (!Icon.empty()) w->Icon = Icon;
  }
}

namespace {
// CheckIcon's message spells out the same nine names, so a new icon has to be added in both
// places.
constexpr std::pair<std::string_view, WeaponIconShape> kIconNames[] = {
    {"dot", WeaponIconShape::Dot},     {"diamond", WeaponIconShape::Diamond}, {"triangle", WeaponIconShape::Triangle},
    {"hexagon", WeaponIconShape::Hexagon}, {"ring", WeaponIconShape::Ring}, {"star", WeaponIconShape::Star},
    {"bolt", WeaponIconShape::Bolt},   {"cross", WeaponIconShape::Cross},     {"plus", WeaponIconShape::Plus},
};
}  // namespace

// The match is exact and case-sensitive. Empty text gives nullopt like any unknown name, which is
// why CheckIcon tests for it first.
std::optional<WeaponIconShape> WeaponIconByName(std::string_view name) {
  for (const auto& [n, shape] : kIconNames)
    if (n == name) return shape;
  return std::nullopt;
}

WeaponIconShape DefaultWeaponIcon(WeaponKind kind) {
  switch (kind) {
    case WeaponKind::Beam:
    case WeaponKind::Railgun: return WeaponIconShape::Diamond;
    case WeaponKind::Spread:
    case WeaponKind::FlameMissile: return WeaponIconShape::Triangle;
    case WeaponKind::Pulse: return WeaponIconShape::Ring;
    case WeaponKind::SpinStar: return WeaponIconShape::Star;
    case WeaponKind::Mortar: return WeaponIconShape::Hexagon;
    case WeaponKind::Lightning: return WeaponIconShape::Bolt;
    // Leaves the switch for the Dot below, which also serves a value outside the enumeration.
    // Without a default label the compiler can warn when a new kind has no case.
    case WeaponKind::Gun: break;
  }
  return WeaponIconShape::Dot;
}

// The result points into Weapons, so it must not outlive that entry. Null stands both for an empty
// name and for one that is not in the table; CheckReference has to tell the two apart.
const WeaponConfig* CreativeConfig::FindWeapon(std::string_view name) const {
  if (name.empty()) return nullptr;
  auto it = Weapons.find(std::string(name));
  return it == Weapons.end() ? nullptr : &it->second;
}

namespace {

// Authored numbers larger than this are typing mistakes, and would overflow the geometry.
constexpr double kMaxMagnitude = 1e6;
// Compared with the string's size, so it counts bytes: a text with accented letters reaches it
// sooner.
constexpr std::size_t kMaxText = 200;

// Thrown by Bad and caught in ReadChecked. It does not derive from std::exception, so a check
// called from elsewhere needs its own catch for it.
struct Fail {
  std::string message;
};

// Builds messages such as "Gates[2].Multiplier: 40 is above 32". It does not return, so the code
// after a failed test can rely on the test having passed.
[[noreturn]] void Bad(const std::string& path, const std::string& what) { throw Fail{path + ": " + what}; }

// Writes a number for a message without its trailing zeros: 240 comes from to_string as
// "240.000000" and ends as "240", and 0.5 ends as "0.5".
std::string Num(double v) {
  std::string s = std::to_string(v);
  // Zeros are cut only when there is a point to stop at; otherwise "100" would shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

// The shape a list's elements or a table's values must have, by the list's field path (indices
// left out); a table's values are checked under the schema MapValueSchema gives.
const Json* ElementShape(const std::string& schema) {
  // Default records written out as JSON, built once on the first call. Being static, they stay
  // valid behind the pointers returned below.
  static const Json rgba = Rgba{};
  static const Json text = std::string();
  static const Json gate = GateSpawn{};
  static const Json step = ProgressionPick{};
  static const Json weapon = WeaponConfig{};
  static const Json shooter = ShooterTemplate{};
  static const Json muzzle = MuzzleTemplate{};
  static const Json gate_template = GateTemplate{};
  static const Json spark = SparkTemplate{};
  // A new list or table field needs a line here. Without one, CheckShape would take a list for a
  // colour or a vector, and would ignore a table's entries as unknown members.
  if (schema == "Theme.FillBands") return &rgba;
  if (schema == "WeaponPool" || schema == "PlaceholderWeapons") return &text;
  if (schema == "Gates") return &gate;
  if (schema == "Progression") return &step;
  if (schema == "Weapons") return &weapon;
  if (schema == "Assets.Shooters") return &shooter;
  if (schema == "Assets.Shooter.Muzzles") return &muzzle;
  if (schema == "Assets.Gates") return &gate_template;
  if (schema == "Assets.Sparks") return &spark;
  return nullptr;
}

// Tables of named records, and the schema their values are checked under.
const char* MapValueSchema(const std::string& schema) {
  // The singular name replaces the whole path, so record names stay out of the schema: the muzzles
  // of a shooter "a" are reported as "Shooters.a.Muzzles" but looked up as
  // "Assets.Shooter.Muzzles".
  if (schema == "Weapons") return "Weapon";
  if (schema == "Assets.Shooters") return "Assets.Shooter";
  if (schema == "Assets.Gates") return "Assets.Gate";
  if (schema == "Assets.Sparks") return "Assets.Spark";
  return nullptr;
}

// Checks that the authored value has the type of the built-in one (the default record written out),
// naming the first member that does not.
void CheckShape(const Json& in, const Json& shape, const std::string& path, const std::string& schema) {
  if (in.is_null()) return;  // absent: keeps the default
  // Lists and tables come before the tests on the default's own type, because the default list
  // says nothing about what an element must look like.
  if (const Json* element = ElementShape(schema)) {
    if (const char* value_schema = MapValueSchema(schema)) {
      const std::string what = schema == "Weapons" ? "weapon" : "template";
      if (!in.is_object()) Bad(path, "expected an object of named " + what + "s");
      if (in.size() > static_cast<std::size_t>(kMaxListEntries))
        Bad(path, "more than " + std::to_string(kMaxListEntries) + " " + what + "s");
      for (const auto& [name, value] : in.items()) {
        if (name.empty() || name.size() > 64) Bad(path, "a " + what + " name is 1 to 64 characters");
        // Refused here because the recursive call would accept null as an absent member.
        if (value.is_null()) Bad(path + "." + name, "expected a " + what + " object");
        CheckShape(value, *element, path + "." + name, value_schema);
      }
      return;
    }
    if (!in.is_array()) Bad(path, "expected a list");
    if (in.size() > static_cast<std::size_t>(kMaxListEntries))
      Bad(path, "more than " + std::to_string(kMaxListEntries) + " entries");
    for (std::size_t i = 0; i < in.size(); ++i) {
      const std::string at = path + "[" + std::to_string(i) + "]";
      // A null entry is refused for the same reason as a null record: an element has no default to
      // keep.
      if (in[i].is_null()) Bad(at, element->is_string() ? "expected a weapon name (\"\" for none)" : "expected an entry");
      // The "[]" keeps an element from matching its own list again: under "Gates" a gate would be
      // asked to be a list, while "Gates[]" finds no entry and is checked as an object.
      CheckShape(in[i], *element, at, schema + "[]");
    }
    return;
  }
  if (shape.is_object()) {
    if (!in.is_object()) Bad(path, "expected an object");
    for (const auto& [key, value] : in.items()) {
      auto it = shape.find(key);
      if (it == shape.end()) continue;  // unknown members are ignored
      // Two paths grow side by side: path, with names and indices, goes into the message, and
      // schema selects the rules. At the top level the key stands alone, without a leading dot.
      CheckShape(value, *it, path.empty() ? key : path + "." + key, schema.empty() ? key : schema + "." + key);
    }
    return;
  }
  if (shape.is_array()) {  // a colour or a vector
    // The default's length tells the two apart: four components make a colour, any other length a
    // vector. An authored colour may leave out alpha and have three.
    const bool colour = shape.size() == 4;
    const bool sized = colour ? (in.is_array() && (in.size() == 3 || in.size() == 4)) : (in.is_array() && in.size() == 2);
    if (!sized) Bad(path, colour ? "expected a colour [r, g, b, a]" : "expected a vector [x, y]");
    for (const auto& v : in) {
      if (!v.is_number()) Bad(path, colour ? "expected a colour [r, g, b, a]" : "expected a vector [x, y]");
      if (!std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > kMaxMagnitude)
        Bad(path, "a component is out of range");
    }
    return;
  }
  if (shape.is_boolean()) {
    if (!in.is_boolean()) Bad(path, "expected true or false");
    return;
  }
  if (shape.is_number()) {
    if (!in.is_number()) Bad(path, "expected a number");
    const double v = in.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > kMaxMagnitude) Bad(path, Num(v) + " is out of range");
    // An integer field accepts 3.0 but refuses 2.5. The magnitude test before it also keeps the
    // value well inside an int.
    if (shape.is_number_integer() && in.is_number_float() && v != std::floor(v)) Bad(path, "expected a whole number");
    return;
  }
  if (shape.is_string()) {
    if (!in.is_string()) Bad(path, "expected text");
    if (in.get_ref<const std::string&>().size() > kMaxText) Bad(path, "text longer than " + std::to_string(kMaxText));
  }
}

// Both ends are allowed. The value and its limits must have the same type for T to be deduced,
// hence the f suffix on the limits of float fields.
template <typename T>
void Range(const std::string& path, T v, T lo, T hi) {
  if (v < lo) Bad(path, Num(static_cast<double>(v)) + " is below " + Num(static_cast<double>(lo)));
  if (v > hi) Bad(path, Num(static_cast<double>(v)) + " is above " + Num(static_cast<double>(hi)));
}
// The last argument is the highest enumerator's number, written by hand at each call, so it has to
// be raised when an enumeration grows.
template <typename E>
void Enum(const std::string& path, E v, int last) {
  const int n = static_cast<int>(v);
  if (n < 0 || n > last) Bad(path, std::to_string(n) + " is not one of 0 to " + std::to_string(last));
}

// An empty name passes and means no weapon; any other must be a key of Weapons.
void CheckReference(const CreativeConfig& c, const std::string& path, const std::string& name) {
  if (!name.empty() && !c.FindWeapon(name)) Bad(path, "no weapon named \"" + name + "\" in Weapons");
}

void CheckIcon(const std::string& path, const std::string& icon) {
  if (!icon.empty() && !WeaponIconByName(icon))
    Bad(path, "\"" + icon + "\" is not an icon (dot, diamond, triangle, hexagon, ring, star, bolt, cross, plus)");
}

// Mostly upper limits: the low ends are wide, so zero and negative counts, rates and ranges pass.
// Code that uses a checked weapon cannot take a positive value for granted.
void CheckWeapon(const std::string& p, const WeaponConfig& w) {
  Enum(p + ".Kind", w.Kind, 8);
  CheckIcon(p + ".Icon", w.Icon);
  Range(p + ".FireRate", w.FireRate, -1e6f, 240.0f);
  Range(p + ".ShotCount", w.ShotCount, -1000, 64);
  Range(p + ".PelletCount", w.PelletCount, -1000, 64);
  Range(p + ".MissileCount", w.MissileCount, -1000, 64);
  Range(p + ".StarArmCount", w.StarArmCount, -1000, 32);
  Range(p + ".ChainCount", w.ChainCount, -1000, 64);
  // Each branching level multiplies the bolts drawn per shot.
  Range(p + ".LightningBranches", w.LightningBranches, -1000, 4);
  Range(p + ".BeamRangeCells", w.BeamRangeCells, -1e6f, 2000.0f);
  Range(p + ".PulseRangeCells", w.PulseRangeCells, -1e6f, 2000.0f);
  Range(p + ".Lifetime", w.Lifetime, -1e6f, 60.0f);
  Range(p + ".StarDuration", w.StarDuration, -1e6f, 60.0f);
}

// CheckImagePath answers with the complaint itself, and empty text means the path is accepted.
void CheckImage(const std::string& path, const std::string& name) {
  if (std::string bad = CheckImagePath(name); !bad.empty()) Bad(path, bad);
}

// Works on the converted record, with defaults filled in, so it can compare fields with each other
// and look up weapon names.
void CheckRanges(const CreativeConfig& c) {
  // The cast matters: isalnum is undefined for a negative char, which a byte outside ASCII can be.
  if (c.StartKey.size() != 1 || !std::isalnum(static_cast<unsigned char>(c.StartKey[0])))
    Bad("StartKey", "expected one letter or digit");
  const FieldSettings& f = c.Field;
  Enum("Field.Style", f.Style, 7);
  Enum("Field.IslandAnchor", f.IslandAnchor, 4);
  Range("Field.Width", f.Width, 1, 4000);
  Range("Field.Height", f.Height, 1, 4000);
  // The total is limited apart from the two sides, and an excess is reported under Height
  // whichever side caused it.
  if (static_cast<std::int64_t>(f.Width) * f.Height > kMaxFieldCells)
    Bad("Field.Height", std::to_string(f.Width) + " x " + std::to_string(f.Height) + " cells is more than " +
                            std::to_string(kMaxFieldCells));
  Range("Field.CellSize", f.CellSize, 0.0001f, 100.0f);
  Range("Field.FillBandCells", f.FillBandCells, -1e6f, 1e6f);
  // Limits how many bricks a ring can ask for. The lower clamps keep both divisions away from zero
  // and negative sizes: with thickness and gap 0 the step is 0.05, so a ring 30 deep would need
  // 600 bands and is refused.
  if (f.Style == FieldStyle::BrickRing) {
    const float step = std::max(0.05f, f.BrickBandThickness) + std::max(0.0f, f.BrickBandGap);
    const float inner = std::max(0.3f, f.BrickInnerRadius);
    if ((std::max(inner + 1, f.BrickOuterRadius) - inner) / step > 400)
      Bad("Field.BrickOuterRadius", "more than 400 bands");
    // Bricks are counted on the inner circle: radius 20 gives about 125.7 round, and with an arc
    // of 0.05 that is some 2,513 bricks, over the limit.
    if (inner * 2 * kPi / std::max(0.05f, f.BrickArc) > 2000) Bad("Field.BrickArc", "more than 2000 bricks a band");
  }
  Enum("Player.Move", c.Player.Move, 5);
  Enum("Player.MuzzleMotion", c.Player.MuzzleMotion, 1);
  Range("Player.MuzzleCount", c.Player.MuzzleCount, -1000, 16);
  CheckImage("Player.InsideSprite", c.Player.InsideSprite);
  CheckImage("Player.OutsideSprite", c.Player.OutsideSprite);
  CheckImage("Player.CustomSkinPrefab", c.Player.CustomSkinPrefab);
  Enum("Charge.Mode", c.Charge.Mode, 1);
  Enum("Picks.Result", c.Picks.Result, 1);
  Range("Picks.ChoicesPerPanel", c.Picks.ChoicesPerPanel, 1, 6);
  Enum("GateMode", c.GateMode, 1);
  for (const auto& [name, w] : c.Weapons) CheckWeapon("Weapons." + name, w);
  // Entries may be empty, but a name must exist in this same creative's Weapons; the index goes
  // into the path to point at the wrong entry.
  for (std::size_t i = 0; i < c.WeaponPool.size(); ++i)
    CheckReference(c, "WeaponPool[" + std::to_string(i) + "]", c.WeaponPool[i]);
  for (std::size_t i = 0; i < c.PlaceholderWeapons.size(); ++i)
    CheckReference(c, "PlaceholderWeapons[" + std::to_string(i) + "]", c.PlaceholderWeapons[i]);
  CheckReference(c, "StartWeapon", c.StartWeapon);
  CheckIcon("StartWeaponOverrides.Icon", c.StartWeaponOverrides.Icon);
  for (std::size_t i = 0; i < c.Progression.size(); ++i) {
    const std::string p = "Progression[" + std::to_string(i) + "]";
    CheckReference(c, p + ".Weapon", c.Progression[i].Weapon);
    Enum(p + ".SlotMode", c.Progression[i].SlotMode, 2);
    CheckIcon(p + ".Overrides.Icon", c.Progression[i].Overrides.Icon);
  }
  for (std::size_t i = 0; i < c.Gates.size(); ++i) {
    const std::string p = "Gates[" + std::to_string(i) + "]";
    // A gate fans one projectile into this many; more would flood the field with copies.
    Range(p + ".Multiplier", c.Gates[i].Multiplier, -1000, 32);
    Enum(p + ".DriftAxis", c.Gates[i].DriftAxis, 2);
    CheckImage(p + ".Sprite", c.Gates[i].Sprite);
  }
}

// A muzzle more than this far from the body's centre is a typing mistake.
constexpr float kMaxMuzzleReach = 20;
constexpr int kMaxMuzzles = 16;

// Sees the assets alone, so it checks the default names they give themselves. The names a creative
// asks for are left to CheckTemplates.
void CheckAssets(const CreativeRuntimeAssets& a) {
  for (const auto& [name, t] : a.Shooters) {
    const std::string p = "Shooters." + name;
    Range(p + ".FrontProbe", t.FrontProbe, 0.0f, 100.0f);
    Enum(p + ".Aim", t.Aim, 2);
    Enum(p + ".Hull", t.Hull, 2);
    if (static_cast<int>(t.Muzzles.size()) > kMaxMuzzles)
      Bad(p + ".Muzzles", "more than " + std::to_string(kMaxMuzzles) + " muzzles");
    for (std::size_t i = 0; i < t.Muzzles.size(); ++i) {
      const Vec2 at = t.Muzzles[i].Position;
      // Measures the straight distance from the centre, so (15, 15), at about 21.2, is refused
      // although each component is below 20.
      if (at.magnitude() > kMaxMuzzleReach)
        Bad(p + ".Muzzles[" + std::to_string(i) + "].Position", "farther than " + Num(kMaxMuzzleReach) + " from the centre");
    }
  }
  for (const auto& [name, t] : a.Sparks) {
    const std::string p = "Sparks." + name;
    Range(p + ".Burst", t.Burst, 1, 64);
    Range(p + ".Size", t.Size, 0.01f, 20.0f);
    Range(p + ".Speed", t.Speed, 0.0f, 100.0f);
    Range(p + ".LifeMin", t.LifeMin, 0.01f, 5.0f);
    // The lower limit is the template's own LifeMin, which the line before has already checked:
    // 0.3 with a LifeMax of 0.2 fails as "0.2 is below 0.3".
    Range(p + ".LifeMax", t.LifeMax, t.LifeMin, 5.0f);
    Range(p + ".Drag", t.Drag, 0.0f, 60.0f);
  }
  // Generic because the three tables hold different record types. An empty name passes, and Pick
  // then gives the built-in template unless the creative names its own.
  auto named = [](const auto& table, const std::string& field, const std::string& name, const char* what) {
    if (!name.empty() && !table.contains(name)) Bad(field, "no " + std::string(what) + " named \"" + name + "\"");
  };
  named(a.Shooters, "Player", a.Player, "shooter template");
  named(a.Gates, "Gate", a.Gate, "gate template");
  named(a.Sparks, "Spark", a.Spark, "spark template");
}

// The creative's own name wins, then the assets' default, then a default-built T. A name of its
// own that is missing from the table gives T{} and not the fallback, so run CheckTemplates first
// to have it reported.
template <typename T>
T Pick(const std::map<std::string, T>& table, const std::string& own, const std::string& fallback) {
  const std::string& name = own.empty() ? fallback : own;
  auto it = table.find(name);
  return it == table.end() ? T{} : it->second;
}

}  // namespace

ShooterTemplate CreativeRuntimeAssets::ShooterFor(const CreativeConfig& c) const {
  return Pick(Shooters, c.PlayerTemplate, Player);
}
GateTemplate CreativeRuntimeAssets::GateFor(const CreativeConfig& c) const { return Pick(Gates, c.GateTemplate, Gate); }
SparkTemplate CreativeRuntimeAssets::SparkFor(const CreativeConfig& c) const { return Pick(Sparks, c.SparkPrefab, Spark); }

std::vector<MuzzleTemplate> BuiltInMuzzles() {
  // Six round the hull, the first pointing ahead.
  std::vector<MuzzleTemplate> out;
  // Ordered from front to back, with the side muzzles in left and right pairs. The angle gives
  // both the place, 0.45 from the centre, and the stored direction, so each points straight
  // outward: 90 sits at (0, 0.45), 30 at about (0.39, 0.225).
  for (const float angle : {90.0f, 30.0f, 150.0f, 330.0f, 210.0f, 270.0f}) {
    const double r = angle * kPi / 180;
    const Vec2 at(static_cast<float>(0.45 * std::cos(r)), static_cast<float>(0.45 * std::sin(r)));
    out.push_back({at, angle});
  }
  return out;
}

// Returns the first problem as text, or empty text when the names resolve; unlike the checks above
// it does not throw. An empty name is fine, as Pick then falls back to the assets' default.
std::string CheckTemplates(const CreativeConfig& c, const CreativeRuntimeAssets& a) {
  if (!c.PlayerTemplate.empty() && !a.Shooters.contains(c.PlayerTemplate))
    return "PlayerTemplate: no shooter template named \"" + c.PlayerTemplate + "\"";
  if (!c.GateTemplate.empty() && !a.Gates.contains(c.GateTemplate))
    return "GateTemplate: no gate template named \"" + c.GateTemplate + "\"";
  if (!c.SparkPrefab.empty() && !a.Sparks.contains(c.SparkPrefab))
    return "SparkPrefab: no spark template named \"" + c.SparkPrefab + "\"";
  return {};
}

namespace {

// Reads a record of type T from a file's text: bounded, shape-checked against the fresh record
// (schema names the lists and tables inside), then range-checked by check.
template <typename T>
std::optional<T> ReadChecked(std::string_view text, const char* schema, void (*check)(const T&), std::string* error) {
  // Tested before parsing, so an oversized text costs no parse. It also covers text handed in
  // directly, which has not been through ReadBounded.
  if (text.size() > kMaxCreativeBytes) {
    *error = "file larger than " + std::to_string(kMaxCreativeBytes) + " bytes";
    return std::nullopt;
  }
  auto j = ParseJson(text);
  if (!j) {
    *error = "not valid JSON";
    return std::nullopt;
  }
  // One default record per T, written out once and reused as the model for later reads.
  static const Json shape = T{};
  try {
    if (!j->is_object()) Bad("(file)", "expected an object");
    // Must come before from_json: a wrong type is then reported with its field path and not as the
    // library's exception text.
    CheckShape(*j, shape, "", schema);
    // Starts from the defaults, which is what absent members are meant to keep.
    T record;
    from_json(*j, record);
    check(record);
    return record;
  } catch (const Fail& f) {
    *error = f.message;
  } catch (const nlohmann::json::exception& e) {
    *error = std::string("unreadable: ") + e.what();
  }
  return std::nullopt;
}

// The file's text, or the error naming the path; a huge file is refused before it is read whole.
std::optional<std::string> ReadBounded(const std::string& path, std::string* error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // A failure to get the size is passed over here: a missing file then fails in ReadTextFile and
  // is reported as unreadable, and ReadChecked measures the text again.
  if (!ec && size > kMaxCreativeBytes) {
    *error = path + ": file larger than " + std::to_string(kMaxCreativeBytes) + " bytes";
    return std::nullopt;
  }
  auto text = ReadTextFile(path);
  if (!text) *error = path + ": cannot be read";
  return text;
}

}  // namespace

RuntimeAssetsReadResult ReadRuntimeAssets(std::string_view text) {
  RuntimeAssetsReadResult out;
  // The "Assets" prefix keeps the two file formats apart: "Gates" is a list of placed gates in a
  // creative, while "Assets.Gates" is a table of templates.
  out.assets = ReadChecked<CreativeRuntimeAssets>(text, "Assets", &CheckAssets, &out.error);
  return out;
}

RuntimeAssetsReadResult LoadRuntimeAssets(const std::string& path) {
  RuntimeAssetsReadResult r;
  const auto text = ReadBounded(path, &r.error);
  // Returns early because ReadBounded has already put the path in its error; the prefix below
  // would repeat it.
  if (!text) return r;
  // Replaces the whole result, so the path is added to the error afterwards.
  r = ReadRuntimeAssets(*text);
  if (!r.assets) r.error = path + ": " + r.error;
  return r;
}

CreativeReadResult ReadCreative(std::string_view text) {
  CreativeReadResult out;
  // The schema starts empty because ElementShape names a creative's fields from the top level, as
  // in "Theme.FillBands".
  out.config = ReadChecked<CreativeConfig>(text, "", &CheckRanges, &out.error);
  return out;
}

// Success says nothing about the template names, since the assets are not at hand here;
// CheckTemplates needs both records.
CreativeReadResult LoadCreative(const std::string& path) {
  CreativeReadResult r;
  const auto text = ReadBounded(path, &r.error);
  if (!text) return r;
  r = ReadCreative(*text);
  if (!r.config) r.error = path + ": " + r.error;
  return r;
}

}  // namespace orv::creatives
