// Review scenarios of the terraform planet: a planet of the shipped art being painted alive, and
// the stand-in a planet without fitting art is drawn as.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/events/terraform/planet_art_files.h"
#include "game/events/terraform/planet_icon.h"
#include "game/events/terraform/scene/terraform_field_view.h"
#include "game/events/terraform/scene/terraform_planet_icons.h"

namespace orv::terraform {
namespace {

// Stations levelling on a planet: each starts part-way and gains a level every few frames, so the
// screenshot catches cells waking at every station's edge.
class TerraformFieldStage final : public Component {
 public:
  // Read once by Build, so it must be set before that call.
  bool from_art = true;
  int planet = 10;

  // Lays out the field, hands it to a child view and fits the camera around it. Call it once,
  // after from_art is set; Update does nothing until the view exists.
  void Build(Camera* camera) {
    const auto file = from_art ? PlanetArtFiles::For(PlanetArtFiles::ShippedPath(Loc::AssetDir())) : nullptr;
    const PlanetArtPlanet* art = file ? file->art.Get(planet) : nullptr;
    PlanetLayoutRequest request;
    request.planet = planet;
    const int stations = art ? art->stations : 6;
    request.caps.assign(static_cast<std::size_t>(stations), kCap);
    // The stand-in's slices in the look's accents.
    request.station_colors = {Color(0.30f, 0.85f, 1.0f, 1), Color(1.0f, 0.85f, 0.30f, 1), Color(0.70f, 0.45f, 1.0f, 1),
                              Color(0.35f, 0.95f, 0.55f, 1), Color(1.0f, 0.45f, 0.25f, 1), Color(0.9f, 0.9f, 0.95f, 1)};
    levels_.resize(request.caps.size());
    // Spreads the starting levels over 0 to 69, all under the cap: six stations begin at 15, 52,
    // 19, 56, 23 and 60.
    for (std::size_t s = 0; s < levels_.size(); ++s) levels_[s] = static_cast<int>((s * 37 + 15) % 70);
    auto field = TerraformField::Build(planet, LayoutFor(art, request), request.caps, levels_);
    // Connected before the field is moved into the view, while it is still held here.
    field->BlockLanded.Connect([this](int, Vec2) { ++landed_; });
    const float reach = field->Radius() + 3.0f;
    GameObject* go = GameObject::Create("TerraformField " + std::to_string(planet), transform());
    view_ = go->AddComponent<TerraformFieldView>();
    view_->Init(std::move(field));
    // orthographicSize is half the view's height. On a screen narrower than high it grows so the
    // width fits too: at aspect 0.5 it is twice the reach. The floor of 0.1 keeps a zero aspect
    // from dividing by zero.
    camera->orthographicSize = reach * std::max(1.0f, 1.0f / std::max(0.1f, camera->Aspect()));
  }

  void Update() override {
    TerraformFieldView* v = view_.get();
    if (!v || !v->Field()) return;
    // One level every third frame, held at the cap: by the log line at frame 60 each station has
    // gained 20, so station 0 has gone from 15 to 35.
    if (++frames_ % 3 == 0)
      for (int& l : levels_) l = std::min(kCap, l + 1);
    // Stepped every frame, also when no level changed. The levels keep the station count and order
    // that the field was built with.
    v->Field()->Step(planet, levels_);
    if (frames_ == 60)
      log::Info("TerraformEvent", "cells alive " + std::to_string(v->Field()->AliveCount()) + " of " +
                                      std::to_string(v->Field()->TotalCells()) + ", landed " + std::to_string(landed_));
  }

 private:
  // Every station shares this cap, both in the layout request and in Update.
  static constexpr int kCap = 100;
  std::vector<int> levels_;
  Ref<TerraformFieldView> view_;
  int frames_ = 0;
  int landed_ = 0;
};

// The icons of every planet of the shipped art, then two drawn without art (four and ten stations'
// rings), five to a row.
void BuildIcons(Camera* camera) {
  // A refused file yields an art with no planets, so only the two ring icons are shown.
  const auto file = PlanetArtFiles::For(PlanetArtFiles::ShippedPath(Loc::AssetDir()));
  const std::vector<Color> rings = {Color(0.30f, 0.85f, 1.0f, 1), Color(1.0f, 0.85f, 0.30f, 1), Color(0.70f, 0.45f, 1.0f, 1),
                                    Color(0.35f, 0.95f, 0.55f, 1), Color(1.0f, 0.45f, 0.25f, 1), Color(0.15f, 0.45f, 0.55f, 1),
                                    Color(0.55f, 0.45f, 0.15f, 1), Color(0.40f, 0.25f, 0.60f, 1), Color(0.20f, 0.50f, 0.30f, 1),
                                    Color(0.60f, 0.25f, 0.15f, 1)};
  std::vector<SpritePtr> icons;
  // Its address is the key, not its value; being static, it stays the same for every icon and
  // every opening of the scene.
  static const int owner = 0;  // the configuration the icons are drawn for
  for (int k = 1; file && k <= file->art.Count(); ++k)
    icons.push_back(TerraformPlanetIcons::Get(&owner, k, [&] { return PaintPlanetIcon(file->art.Get(k), 0, {}); }));
  // Numbers 104 and 110 keep these icons apart from the low planet numbers used above. Four
  // stations take the first four ring colours, ten take them all.
  for (const int stations : {4, 10})
    icons.push_back(TerraformPlanetIcons::Get(&owner, 100 + stations, [&] { return PaintPlanetIcon(nullptr, stations, rings); }));
  constexpr int kColumns = 5;
  constexpr float kPitch = 1.25f;
  // Rounds up, so a part-filled last row counts: 12 icons make 3 rows.
  const int rows = (static_cast<int>(icons.size()) + kColumns - 1) / kColumns;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    const int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
    GameObject* go = GameObject::Create(icons[i] ? icons[i]->name : std::string("TerraformPlanet"));
    // Centres the grid on the origin with the first row on top: columns run from x = -2.5 to 2.5,
    // and with 3 rows the first sits at y = 1.25.
    go->transform()->setPosition({(static_cast<float>(col) - (kColumns - 1) * 0.5f) * kPitch,
                                  ((rows - 1) * 0.5f - static_cast<float>(row)) * kPitch, 0});
    go->AddComponent<SpriteRenderer>()->SetSprite(icons[i]);
  }
  // Half the grid's width plus a margin, 3.325 units.
  const float half_width = kColumns * kPitch * 0.5f + 0.2f;
  // Takes the larger of the size the rows need and the size the columns need: 3 rows need 2.075,
  // but at aspect 0.5 the columns need 6.65.
  camera->orthographicSize = std::max(rows * kPitch * 0.5f + 0.2f, half_width / std::max(0.1f, camera->Aspect()));
}

// Registers the scene's builder, then loads it by the same name. The flag is captured by value
// because the builder runs as the scene loads, not here.
void OpenStage(const char* scene, bool from_art) {
  SceneManager::Register(scene, [from_art](Scene&) {
    GameObject* cam_go = GameObject::Create("Main Camera");
    cam_go->setTag("MainCamera");
    cam_go->transform()->setPosition({0, 0, -10});
    auto* cam = cam_go->AddComponent<Camera>();
    cam->backgroundColor = Color(0.02f, 0.02f, 0.06f, 1);
    auto* stage = GameObject::Create("TerraformFieldStage")->AddComponent<TerraformFieldStage>();
    stage->from_art = from_art;
    stage->Build(cam);
  });
  SceneManager::LoadScene(scene);
}

}  // namespace

ORV_SCENARIO(TerraformField, "terraform-field",
             "a terraform planet of the shipped art coming alive, each station part-way and levelling") {
  OpenStage("Scenario.TerraformField", true);
}

ORV_SCENARIO(TerraformPlanetIconsScenario, "terraform-planet-icons",
             "the terraform planets' icons: every planet of the shipped art, then two stand-ins' rings") {
  // The builder must be registered before LoadScene asks for this name.
  SceneManager::Register("Scenario.TerraformPlanetIcons", [](Scene&) {
    GameObject* cam_go = GameObject::Create("Main Camera");
    cam_go->setTag("MainCamera");
    cam_go->transform()->setPosition({0, 0, -10});
    auto* cam = cam_go->AddComponent<Camera>();
    cam->backgroundColor = Color(0.02f, 0.02f, 0.06f, 1);
    BuildIcons(cam);
  });
  SceneManager::LoadScene("Scenario.TerraformPlanetIcons");
}

// Reads no art file at all, so it looks the same whether or not the shipped art is there.
ORV_SCENARIO(TerraformFieldStandIn, "terraform-field-stand-in",
             "a terraform planet without fitting art: the generated stand-in, one slice a station, coming alive") {
  OpenStage("Scenario.TerraformFieldStandIn", false);
}

}  // namespace orv::terraform
