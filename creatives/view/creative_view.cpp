/*
 * Draws what a CreativeDirector simulates and passes keys and time to it. Run makes the sprites,
 * then the director and its scene, and then the view, in that order because the view is sized from
 * the director's field, gates and weapons. Update steps the simulation; LateUpdate then copies the
 * outcome into the camera, the field meshes, one effects mesh, the picture sprites and the canvas.
 * DestroyView empties this side alone, so Restart can rebuild it around the same director.
 */
#include "creatives/view/creative_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/math.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/theme.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace orv::creatives {

namespace {

constexpr float kRefWidth = 1080, kRefHeight = 1920;
// Embers drawn at once; a blast breaking hundreds of cells shows the first ones.
constexpr int kMaxSparks = 500;
constexpr int kMaxBlasts = 64;

Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Takes the first character alone, in lower case: "Space" gives the key s, and an empty setting
// gives p. The cast to unsigned char is needed because tolower is undefined for other negative
// values.
KeyCode KeyOf(const std::string& key) {
  const char c = key.empty() ? 'p' : static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
  return static_cast<KeyCode>(c);  // letters and digits carry their character as the key code
}

ui::RectTransform* Rect(GameObject* go) { return go->GetComponent<ui::RectTransform>(); }

// The new mesh goes back through the pointer, so the caller can refill it while the renderer shows
// it. Indices are 32-bit because a mesh may pass 65535 vertices.
GameObject* MeshObject(const char* name, Transform* parent, MeshPtr* mesh, MaterialPtr material, int order) {
  GameObject* go = GameObject::Create(name, parent);
  auto* r = go->AddComponent<MeshRenderer>();
  *mesh = Mesh::Create();
  (*mesh)->SetIndexFormat(IndexFormat::UInt32);
  (*mesh)->MarkDynamic();
  r->SetMesh(*mesh);
  r->SetSharedMaterial(std::move(material));
  r->SetSortingOrder(order);
  return go;
}

// The built-in hull reaches about this far across at scale 1: a body picture fills the same box.
constexpr float kBodyBox = 1.1f;

// A picture as a sprite of `pixels_per_unit`.
SpritePtr PictureSprite(const CreativeImage& image, float pixels_per_unit) {
  auto texture = Texture2D::Create(image.width, image.height, true);
  texture->SetPixels32(image.pixels);
  texture->Apply();
  return Sprite::Create(texture, pixels_per_unit);
}
// Its longest side across the body's box.
SpritePtr BodySprite(const CreativeImage& image) {
  // A picture of 220 x 110 gets 200 pixels per unit and so measures 1.1 x 0.55 units.
  return PictureSprite(image, static_cast<float>(std::max(image.width, image.height)) / kBodyBox);
}

// Clearing first matters when the new list is shorter: old indices would otherwise point past its
// vertices. Outlines pass false for colors, as their colour sits in the material.
void Upload(Mesh& mesh, const MeshLists& lists, bool colors) {
  mesh.Clear();
  mesh.SetVertices(lists.vertices);
  if (colors) mesh.SetColors(std::span<const Color>(lists.colors));
  mesh.SetIndices(std::span<const std::uint32_t>(lists.indices));
}

}  // namespace

// A name in the configuration wins over the default shape of the weapon's kind, and an unknown
// name gives a dot, not that default. A spinning star gets as many points as the weapon has arms,
// within 3 to 8, so 12 arms draw as 8.
SpritePtr WeaponIcon(const WeaponConfig* w) {
  static constexpr int kSize = 128;
  const std::string_view icon = w ? std::string_view(w->Icon) : std::string_view();
  WeaponIconShape shape = WeaponIconShape::Dot;
  if (!icon.empty()) {
    if (auto named = WeaponIconByName(icon)) shape = *named;
  } else if (w) {
    shape = DefaultWeaponIcon(w->Kind);
  }
  const Color c = w ? DisplayColor(w->Color) : Color::white();
  switch (shape) {
    case WeaponIconShape::Diamond: return SpriteFactory::Diamond(kSize, c);
    case WeaponIconShape::Triangle: return SpriteFactory::Triangle(kSize, c);
    case WeaponIconShape::Hexagon: return SpriteFactory::Hexagon(kSize, c);
    case WeaponIconShape::Ring: return SpriteFactory::Ring(kSize, 18, c);
    case WeaponIconShape::Star:
      return SpriteFactory::Star(kSize, w && w->Kind == WeaponKind::SpinStar ? std::clamp(w->StarArmCount, 3, 8) : 5,
                                 0.42f, c);
    // The game's icons keep their own colours (a tint would muddy them); the halo carries the weapon's.
    case WeaponIconShape::Bolt: return SpriteFactory::Icon(IconKind::EnergyBolt, kSize);
    case WeaponIconShape::Cross: return SpriteFactory::Icon(IconKind::Cross, kSize);
    case WeaponIconShape::Plus: return SpriteFactory::Icon(IconKind::Plus, kSize);
    case WeaponIconShape::Dot: break;
  }
  return SpriteFactory::Circle(kSize / 2, c);
}

// Brings a colour brighter than 1 back into range by dividing by its largest channel, which keeps
// the hue where clamping would shift it: (2, 1, 0.5) becomes (1, 0.5, 0.25). Colours within range
// pass unchanged, since the divisor is at least 1.
Color DisplayColor(Color c) {
  const float m = std::max({c.r, c.g, c.b, 1.0f});
  return {c.r / m, c.g / m, c.b / m, std::min(c.a, 1.0f)};
}

Camera* CreativeRunner::SceneCamera() const { return camera_ ? camera_->GetComponent<Camera>() : nullptr; }

// May be called over a running creative, which is torn down first. A missing gate picture still
// takes a null entry, so that picture i stays with gate i. The director learns the camera's
// position before it builds.
void CreativeRunner::Run(CreativeConfig config, CreativeRuntimeAssets assets, const CreativeImages& images) {
  if (director_) Teardown();
  // Made once: a restart builds the scene again from the same sprites.
  pictures_ = Pictures{};
  if (images.outside) pictures_.outside = BodySprite(*images.outside);
  if (images.inside) pictures_.inside = BodySprite(*images.inside);
  if (images.skin) pictures_.skin = BodySprite(*images.skin);
  // A gate's picture is one world unit wide at scale 1, then scaled across its opening.
  for (const auto& g : images.gates)
    pictures_.gates.push_back(g ? PictureSprite(*g, static_cast<float>(g->width)) : nullptr);
  if (!camera_) {
    Camera* main = Camera::Main();
    if (main) {
      camera_ = main->gameObject();
    } else {
      GameObject* go = GameObject::Create("Main Camera");
      go->setTag("MainCamera");
      go->transform()->setPosition({0, 0, -10});
      go->AddComponent<Camera>();
      camera_ = go;
    }
  }
  director_ = std::make_unique<CreativeDirector>(std::move(config), std::move(assets));
  director_->SetCameraStart(camera_->transform()->position());
  director_->Build();
  BuildView();
}

// The view goes first because its meshes and labels are matched by index to the old scene's chunks
// and gates. The sprites in pictures_ and the director object survive.
void CreativeRunner::Restart() {
  if (!director_) return;
  DestroyView();
  director_->Restart();
  BuildView();
}

// The director object stays, so LateUpdate asks Built() before it touches the view. The camera is
// set to the director's position without the shake, since the last LateUpdate may have left it
// displaced and the next Run takes its start from there.
void CreativeRunner::Teardown() {
  if (!director_) return;
  DestroyView();
  director_->Teardown();
  if (Camera* cam = SceneCamera()) cam->transform()->setPosition(director_->Camera().position);
}

// The view has to go before the director, because the card buttons hold a plain pointer to it.
void CreativeRunner::OnDestroy() {
  DestroyView();
  director_.reset();
}

int CreativeRunner::BuiltObjects() const {
  int n = 0;
  for (const auto* r : {&field_, &fragments_, &fx_, &ui_}) n += static_cast<bool>(*r);
  return n;
}

// Bloom is removed first, which takes its texture off the camera. Destroying the four roots takes
// their children along, so the references to labels, bars, sprites and emitters are just cleared.
void CreativeRunner::DestroyView() {
  bloom_.Remove();
  for (auto* r : {&field_, &fragments_, &fx_, &ui_})
    if (*r) DestroyImmediate(r->get());
  field_ = fragments_ = fx_ = ui_ = overlay_ = finger_ = bar_ = Ref<GameObject>();
  bar_fill_ = Ref<ui::Image>();
  fill_mesh_ = edge_mesh_ = fragment_mesh_ = fx_mesh_ = nullptr;
  chunks_.clear();
  cards_.clear();
  cards_shown_ = -1;
  gate_labels_.clear();
  outside_sprite_ = inside_sprite_ = skin_sprite_ = Ref<SpriteRenderer>();
  gate_sprites_.clear();
  sparks_ = blasts_ = shocks_ = nullptr;
  // A rebuilt view has empty meshes, so the remembered version is set to all ones; the next
  // SyncField then sees a difference and uploads, even if the new field counts from the same
  // number as the old.
  field_version_ = ~0ull;
}

// Pictures and emitters are children of fx_ and cards of ui_, so those roots must be made first.
// Sorting puts the field at its configured order, its outline one above and the fragments two
// above; blasts follow at 48, sparks at 49, the effects mesh at 50, gate pictures at 51 and the
// body's at 52 and 53. A configured order above 45 brings the fragments level with the effects.
void CreativeRunner::BuildView() {
  const CreativeConfig& cfg = director_->Config();
  const int order = cfg.Field.SortingOrder;
  // The field: fill with its vertex colours, outline in the edge colour.
  GameObject* field = GameObject::Create("Field", transform());
  field_ = field;
  fill_material_ = Material::Create();
  edge_material_ = Material::Create();
  edge_material_->SetColor("_Color", DisplayColor(cfg.Theme.FieldEdge));
  // A grid field gets a fill and an outline mesh for each chunk, so a hit uploads the chunks it
  // changed and leaves the rest. A brick field uses one pair.
  if (DestructibleField* g = director_->Grid()) {
    chunks_.resize(g->Chunks().size());
    for (ChunkMeshes& c : chunks_) {
      MeshObject("Fill", field->transform(), &c.fill, fill_material_, order);
      MeshObject("Edge", field->transform(), &c.edge, edge_material_, order + 1);
    }
  } else {
    MeshObject("Fill", field->transform(), &fill_mesh_, fill_material_, order);
    MeshObject("Edge", field->transform(), &edge_mesh_, edge_material_, order + 1);
  }
  fragments_ = MeshObject("Fragments", transform(), &fragment_mesh_, Material::Create(), order + 2);
  // Everything that shines: one soft-dot texture, added onto the scene.
  auto glow = Material::Create();
  glow->SetTexture("_MainTex", SpriteFactory::Glow(64)->GetTexture());
  glow->SetBlendMode(BlendMode::Additive);
  fx_ = MeshObject("FX", transform(), &fx_mesh_, glow, 50);
  sparks_ = MakeSparks(glow);
  MakeBlasts(glow);
  // The pictures draw over the glow, each where its drawing would be.
  auto picture = [&](const char* name, const SpritePtr& sprite, int at) -> Ref<SpriteRenderer> {
    if (!sprite) return {};
    GameObject* go = GameObject::Create(name, fx_->transform());
    auto* r = go->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite);
    r->SetSortingOrder(at);
    go->SetActive(false);
    return r;
  };
  // A skin replaces both layers, so they get no objects beside it. A layer without a picture
  // leaves its reference empty, and DrawHull draws that layer instead.
  if (director_->Player()) {
    if (pictures_.skin) {
      skin_sprite_ = picture("Skin", pictures_.skin, 52);
    } else {
      outside_sprite_ = picture("OutsideLayer", pictures_.outside, 52);
      inside_sprite_ = picture("InsideLayer", pictures_.inside, 53);
    }
  }
  // Each gate gets an entry, empty when it has no picture, because DrawEffects and SyncPictures
  // look the gate up by the same index.
  for (std::size_t i = 0; i < director_->Gates().size(); ++i)
    gate_sprites_.push_back(i < pictures_.gates.size() ? picture("GateSprite", pictures_.gates[i], 51) : Ref<SpriteRenderer>());
  if (cfg.Bloom.Override) bloom_.Apply(SceneCamera(), cfg.Bloom);

  // The interface: an overlay canvas in reference pixels.
  GameObject* ui = ui::CreateUiObject("CreativeUI", transform());
  ui_ = ui;
  auto* canvas = ui->AddComponent<ui::Canvas>();
  canvas->setSortingOrder(100);
  auto* scaler = ui->AddComponent<ui::CanvasScaler>();
  scaler->setScaleMode(ui::ScaleMode::ScaleWithScreenSize);
  scaler->setReferenceResolution({kRefWidth, kRefHeight});
  // The whole reference frame stays on screen: a phone taller than it (720 x 1560) widens the
  // canvas instead of cutting the outer cards of a panel.
  scaler->setScreenMatchMode(ui::ScreenMatchMode::Expand);
  ui::EventSystem::Ensure();
  const ui::kit::Palette& pal = ui::kit::Theme::Current().palette;

  GameObject* bar = ui::CreateUiObject("ChargeBar", ui->transform());
  // Anchored at the lower left corner, where screen points count from, so a point from
  // WorldToScreenPoint needs scaling and no offset. The gate labels do the same.
  Rect(bar)->setAnchors({0, 0}, {0, 0});
  auto* track = bar->AddComponent<ui::Image>();
  track->setColor({0.25f, 0.25f, 0.35f, 1});
  track->raycastTarget = false;
  GameObject* fill = ui::CreateUiObject("Fill", bar->transform());
  // Stretched over the track's height and fixed to its left edge: the width set later is the
  // fill's own, while the height set later is a difference from the track's, hence negative for a
  // margin.
  Rect(fill)->setAnchors({0, 0}, {0, 1});
  Rect(fill)->setPivot({0, 0.5f});
  auto* fill_image = fill->AddComponent<ui::Image>();
  fill_image->raycastTarget = false;
  bar->SetActive(false);
  bar_ = bar;
  bar_fill_ = fill_image;

  GameObject* overlay = ui::CreateUiObject("DarkOverlay", ui->transform());
  Rect(overlay)->setAnchors({0, 0}, {1, 1});
  Rect(overlay)->setSizeDelta({0, 0});
  overlay->AddComponent<ui::Image>()->setColor(pal.dim);
  overlay->SetActive(false);
  overlay_ = overlay;

  for (std::size_t i = 0; i < director_->Gates().size(); ++i) {
    GameObject* l = ui::CreateUiObject("GateLabel", ui->transform());
    Rect(l)->setAnchors({0, 0}, {0, 0});
    Rect(l)->setSizeDelta({200, 80});
    auto* label = l->AddComponent<ui::Label>();
    label->setFontSize(52);
    label->setAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    // The text comes from the configuration and the position from the director, so both lists must
    // hold the gates in the same order.
    label->setText("x" + std::to_string(cfg.Gates[i].Multiplier));
    label->setColor(DisplayColor(cfg.Gates[i].TextColor));
    l->SetActive(false);
    gate_labels_.push_back(label);
  }

  // The dimming covers the gate labels too while the cards show.
  overlay->transform()->SetAsLastSibling();

  GameObject* finger = ui::CreateUiObject("Finger", ui->transform());
  Rect(finger)->setSizeDelta({90, 90});
  auto* tip = finger->AddComponent<ui::Image>();
  tip->setSprite(SpriteFactory::Circle(96));
  tip->setColor({1, 1, 1, 0.92f});
  tip->raycastTarget = false;
  GameObject* ring = ui::CreateUiObject("Ring", finger->transform());
  Rect(ring)->setSizeDelta({2 * PickHintFinger::kReach, 2 * PickHintFinger::kReach});
  auto* ring_image = ring->AddComponent<ui::Image>();
  ring_image->setSprite(SpriteFactory::Ring(128, 8));
  ring_image->setColor(pal.action);
  ring_image->raycastTarget = false;
  finger->SetActive(false);
  finger_ = finger;

  // Every card a panel of this creative can show, made now: building one (its sprites, its texts'
  // layout and glyphs) costs tens of milliseconds, too much for the frame the game freezes in.
  for (const WeaponConfig* w : director_->CardWeapons()) MakeCard(w);
  finger->transform()->SetAsLastSibling();
}

ParticleSystem* CreativeRunner::MakeSparks(MaterialPtr glow) {
  const CreativeConfig& cfg = director_->Config();
  const SparkTemplate& look = director_->Spark();
  const SparkOverrides& so = cfg.Spark;
  const bool ov = so.Enabled && so.HasAny();
  const Color colour = ov && so.OvColor ? DisplayColor(so.Color)
                                        : DisplayColor(look.UseEdgeColor ? Color(cfg.Theme.FieldEdge) : Color(look.Color));
  const float speed = look.Speed * (ov && so.OvSpeed ? std::max(0.0f, so.SpeedMultiplier) : 1.0f);
  const float unit = director_->Field() ? director_->Field()->UnitWorld() : 0.1f;
  const float size = std::max(0.03f, unit * look.Size) * (ov && so.OvSize ? std::max(0.01f, so.SizeMultiplier) : 1.0f);

  ParticleSystem* ps = MakeEmitter("Sparks", std::move(glow), 49, kMaxSparks);
  ps->main.startLifetime = MinMaxCurve(look.LifeMin, look.LifeMax);
  // Flung out of a point in any direction of the plane, at up to the template's speed.
  ps->main.startSpeed = MinMaxCurve(0.0f, speed);
  ps->main.startSize = 4 * size;
  ps->main.startColor = Scaled(colour, 0.8f);
  ps->main.drag = look.Drag;
  ps->shape.enabled = true;
  ps->shape.shapeType = ParticleShape::Circle;
  ps->shape.radius = 0.001f;
  ps->shape.radiusThickness = 1;
  return ps;
}

// fx_ must exist already. Emission and shape are off, so nothing appears until the code calls Emit
// or EmitAt. Callers set what differs afterwards: MakeSparks turns the shape on again and gives a
// speed, MakeBlasts adds the growth.
ParticleSystem* CreativeRunner::MakeEmitter(const char* name, MaterialPtr material, int order, int max) {
  GameObject* go = GameObject::Create(name, fx_->transform());
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->SetSharedMaterial(std::move(material));
  ps->SetSortingOrder(order);
  ps->Stop(ParticleStopBehavior::StopEmittingAndClear);
  ps->main.playOnAwake = false;
  ps->main.loop = false;
  ps->main.maxParticles = max;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->main.startSpeed = 0.0f;
  ps->emission.enabled = false;
  ps->shape.enabled = false;
  // Everything the creatives throw fades out over its life.
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = MinMaxGradient(
      Gradient({{Color::white(), 0.f}, {Color::white(), 1.f}}, {{1.f, 0.f}, {0.f, 1.f}}));
  return ps;
}

void CreativeRunner::MakeBlasts(MaterialPtr glow) {
  // The flash swells from 0.4 to 1.3 of the blast's radius; the shock ring runs out from 0.3 to
  // 1.6 of it on a soft ring drawn at 0.8 of its quad's half size.
  blasts_ = MakeEmitter("Blasts", std::move(glow), 48, kMaxBlasts);
  blasts_->sizeOverLifetime.enabled = true;
  blasts_->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::Linear(0, 0.4f, 1, 1.3f));
  auto ring = Material::Create();
  ring->SetTexture("_MainTex", SpriteFactory::GlowRing(128, 0.8f, 0.18f)->GetTexture());
  ring->SetBlendMode(BlendMode::Additive);
  shocks_ = MakeEmitter("Shocks", std::move(ring), 48, kMaxBlasts);
  shocks_->sizeOverLifetime.enabled = true;
  shocks_->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::Linear(0, 0.3f, 1, 1.6f));
}

// A frame with the restart key ends after the rebuild, so the new scene takes its first step in
// the next one. Both times are passed on because the cards and the finger move while the scaled
// time stands at zero.
void CreativeRunner::Update() {
  if (!director_) return;
  CreativeDirector::FrameInput in;
  in.restart = Input::GetKeyDown(restart_key);
  in.start = Input::GetKeyDown(KeyOf(director_->Config().StartKey));
  if (in.restart) {
    Restart();
    return;
  }
  director_->Tick(Time::deltaTime(), Time::unscaledDeltaTime(), in);
}

// Runs after Update, so the view shows this frame's state. The camera is moved before
// SyncInterface, which projects gates and ship through it; because the shake is already in the
// position, labels and bar shake with the scene.
void CreativeRunner::LateUpdate() {
  if (!director_ || !director_->Built()) return;
  director_->LateTick(Time::deltaTime(), Time::unscaledDeltaTime());
  if (Camera* cam = SceneCamera()) {
    const CreativeCamera& c = director_->Camera();
    cam->orthographicSize = c.ortho_size;
    cam->backgroundColor = DisplayColor(c.background);
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->transform()->setPosition({c.position.x + c.shake_offset.x, c.position.y + c.shake_offset.y, c.position.z});
  }
  SyncField();
  DrawEffects(Time::deltaTime());
  SyncPictures();
  SyncInterface();
}

void CreativeRunner::SyncField() {
  if (!field_) return;
  if (DestructibleField* g = director_->Grid()) {
    field_->transform()->SetPositionAndRotation({g->Origin().x, g->Origin().y, 0}, g->Rotation());
    if (g->MeshVersion() != field_version_) {
      // Two versions guard the upload: the field's skips the loop when nothing changed, the
      // chunk's picks out what did. With 1 of 20 chunks hit, two meshes are sent instead of forty.
      field_version_ = g->MeshVersion();
      for (std::size_t i = 0; i < chunks_.size() && i < g->Chunks().size(); ++i) {
        const DestructibleField::Chunk& chunk = g->Chunks()[i];
        if (chunk.version == chunks_[i].version) continue;
        chunks_[i].version = chunk.version;
        Upload(*chunks_[i].fill, chunk.fill, true);
        Upload(*chunks_[i].edge, chunk.edge, false);
      }
    }
  } else if (BrickField* b = director_->Bricks()) {
    if (b->MeshVersion() != field_version_) {
      field_version_ = b->MeshVersion();
      // Works on a copy, because the colours are filled in here, one for each vertex, as the mesh
      // needs both lists to match in length.
      MeshLists fill = b->FillMesh();
      fill.colors.assign(fill.vertices.size(), DisplayColor(b->FillColor()));
      Upload(*fill_mesh_, fill, true);
      Upload(*edge_mesh_, b->EdgeMesh(), false);
    }
  }
  // Falling pieces: moved and faded on the CPU into one mesh.
  fv_.clear();
  fc_.clear();
  fi_.clear();
  const Color edge = DisplayColor(director_->Grid() ? director_->Grid()->EdgeColor() : Color::white());
  for (const FallingFragment& f : director_->Effects().fragments) {
    for (const MeshLists* layer : {&f.fill, &f.edge}) {
      // Each layer's indices count from its own first vertex, so they are moved by the vertices
      // already there: with 100 in the list, index 3 becomes 103.
      const auto base = static_cast<std::uint32_t>(fv_.size());
      for (std::size_t k = 0; k < layer->vertices.size(); ++k) {
        const Vec2 p = f.position + Turn({layer->vertices[k].x, layer->vertices[k].y}, f.rotation);
        fv_.push_back({p.x, p.y, 0});
        const Color c = layer == &f.fill ? DisplayColor(layer->colors[k]) : edge;
        fc_.push_back(c.WithAlpha(c.a * f.alpha));
      }
      for (std::uint32_t idx : layer->indices) fi_.push_back(base + idx);
    }
  }
  // Also runs with no fragments left, which empties the mesh after the last one is gone.
  fragment_mesh_->Clear();
  fragment_mesh_->SetVertices(fv_);
  fragment_mesh_->SetColors(std::span<const Color>(fc_));
  fragment_mesh_->SetIndices(std::span<const std::uint32_t>(fi_));
}

void CreativeRunner::Quad(Vec2 c, Vec2 half, float rot, Color col, bool glow) {
  AlignedQuad(c, half, rot != 0 ? Turn({1, 0}, rot) : Vec2(1, 0), col, glow);
}

// ax is the quad's own x axis and must have length 1, as another length would scale the quad too.
// A corner (2, 1) with ax (0, 1) lands at (-1, 2) from the centre, a quarter turn. Without glow
// the four corners sample the middle of the soft dot, which gives an even colour, so cores and
// glows share one mesh and one material.
void CreativeRunner::AlignedQuad(Vec2 c, Vec2 half, Vec2 ax, Color col, bool glow) {
  const auto k = static_cast<std::uint32_t>(v_.size());
  const Vec2 corners[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Color32 col32 = Color32::FromColor(col);
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = c + Vec2(corners[i].x * ax.x - corners[i].y * ax.y, corners[i].x * ax.y + corners[i].y * ax.x);
    v_.push_back({p.x, p.y, 0});
    c_.push_back(col32);
    uv_.push_back(glow ? uvs[i] : Vec2(0.5f, 0.5f));
  }
  i_.insert(i_.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
}

// Segments shorter than 0.00001 are dropped, which also keeps the division by len valid. With a
// glow 0.5 wide, a segment of length 2 is drawn 2.5 long. line_style_ and line_ are scratch space
// shared by the calls, so the vertices are copied out at once.
void CreativeRunner::Segment(Vec2 a, Vec2 b, float width, Color col, bool glow) {
  const Vec2 d = b - a;
  const float len = d.magnitude();
  if (len < 1e-5f) return;
  // A glow runs half its width past both ends so the soft dot's falloff does not cut the segment.
  const Vec2 ext = glow ? d * (width / 2 / len) : Vec2(0, 0);
  const Vec3 points[2] = {{a.x - ext.x, a.y - ext.y, 0}, {b.x + ext.x, b.y + ext.y, 0}};
  line_style_.widthMultiplier = width;
  BuildLineGeometry(points, line_style_, line_);
  const auto k = static_cast<std::uint32_t>(v_.size());
  const Color32 col32 = Color32::FromColor(col);
  for (const LineVertex& lv : line_.vertices) {
    v_.push_back(lv.position);
    c_.push_back(col32);
    uv_.push_back(glow ? lv.uv : Vec2(0.5f, 0.5f));
  }
  for (const std::uint32_t i : line_.indices) i_.push_back(k + i);
}

void CreativeRunner::SyncPictures() {
  const Shooter* sh = director_->Player();
  const float s = director_->PlayerScale();
  auto on_ship = [&](SpriteRenderer* r, Color tint) {
    if (!r) return;
    r->gameObject()->SetActive(sh != nullptr);
    if (!sh) return;
    r->transform()->SetPositionAndRotation({sh->position.x, sh->position.y, 0}, sh->rotation);
    r->transform()->setLocalScale({s, s, 1});
    r->color = tint;
  };
  on_ship(skin_sprite_.get(), Color::white());
  if (sh) {
    on_ship(outside_sprite_.get(), DisplayColor(sh->outside_color));
    on_ship(inside_sprite_.get(), DisplayColor(sh->inside_color));
  }
  for (std::size_t i = 0; i < gate_sprites_.size() && i < director_->Gates().size(); ++i) {
    SpriteRenderer* r = gate_sprites_[i].get();
    if (!r) continue;
    const Gate& g = director_->Gates()[i];
    r->gameObject()->SetActive(g.active);
    if (!g.active) continue;
    // Gate sprites are one unit wide, so the scale equals the width wanted: a half width of 1.5 at
    // gate scale 1 gives 3. The same factor on both axes keeps the picture's proportions.
    const float across = 2 * g.half_width * director_->GateScale(static_cast<int>(i));
    r->transform()->SetPositionAndRotation({g.position.x, g.position.y, 0}, g.rotation);
    r->transform()->setLocalScale({across, across, 1});
    r->color = DisplayColor(g.sprite_color);
  }
}

// Sizes are shares of s, the ship's scale, and each flag is false when a picture already shows
// that layer. A square turned by 45 degrees makes the diamond: a half side of 0.32 reaches 0.32 *
// 1.414 = 0.45 from the centre.
void CreativeRunner::DrawHull(const Shooter& sh, float s, Color outside, Color accent, bool draw_outside,
                              bool draw_inside) {
  const Vec2 p = sh.position;
  const Vec2 up = Turn({0, 1}, sh.rotation), right = Turn({1, 0}, sh.rotation);
  switch (sh.Template().Hull) {
    case HullShape::Arrow: {
      // A dart along the heading: nose, two swept wings, a notch at the tail.
      const Vec2 nose = p + up * (0.55f * s), tail = p - up * (0.15f * s);
      const Vec2 wl = p - up * (0.4f * s) - right * (0.4f * s), wr = p - up * (0.4f * s) + right * (0.4f * s);
      if (draw_outside)
        for (const auto& [a, b] : {std::pair{nose, wl}, std::pair{nose, wr}, std::pair{wl, tail}, std::pair{wr, tail}}) {
          Segment(a, b, 0.3f * s, Scaled(outside, 0.5f), true);
          Segment(a, b, 0.09f * s, outside, false);
        }
      if (draw_inside) Quad(p, {0.12f * s, 0.12f * s}, sh.rotation + 45, accent, false);
      break;
    }
    case HullShape::Ring: {
      // A turret: a ring of eight strokes round a bright core.
      constexpr int kSides = 8;
      for (int k = 0; draw_outside && k < kSides; ++k) {
        const Vec2 a = p + Turn(right, 360.0f / kSides * k) * (0.36f * s);
        const Vec2 b = p + Turn(right, 360.0f / kSides * (k + 1)) * (0.36f * s);
        Segment(a, b, 0.08f * s, outside, false);
      }
      if (draw_inside) Quad(p, {0.16f * s, 0.16f * s}, sh.rotation + 45, accent, false);
      break;
    }
    case HullShape::Diamond:
      if (draw_outside) Quad(p, {0.32f * s, 0.32f * s}, sh.rotation + 45, outside, false);
      if (draw_inside) Quad(p, {0.2f * s, 0.2f * s}, sh.rotation + 45, accent, false);
      break;
  }
}

// Gathers gates, shots, stars, beams and the hull into one mesh, rebuilt on each call from the
// director's state. Sparks and blasts go to particle systems instead, which carry them on after
// the throw.
void CreativeRunner::DrawEffects(float dt) {
  v_.clear();
  c_.clear();
  uv_.clear();
  i_.clear();
  CreativeEffects& fx = director_->Effects();
  const CreativeConfig& cfg = director_->Config();
  const float unit = director_->Field() ? director_->Field()->UnitWorld() : 0.1f;

  // Sparks: each burst throws its count of embers through the engine's particle system.
  if (sparks_)
    for (const SparkBurst& b : fx.sparks) sparks_->EmitAt(b.at, b.count);
  // Emptied even without an emitter; a burst left here would be thrown again in the next frame.
  fx.sparks.clear();

  // Gates: a bright bar across the opening with posts at its ends.
  for (std::size_t i = 0; i < director_->Gates().size(); ++i) {
    const Gate& g = director_->Gates()[i];
    if (!g.active) continue;
    if (i < gate_sprites_.size() && gate_sprites_[i]) continue;  // its picture stands there instead
    const float s = director_->GateScale(static_cast<int>(i));
    const Vec2 right = Turn({1, 0}, g.rotation) * (g.half_width * s);
    const Color col = DisplayColor(g.sprite_color);
    Segment(g.position - right, g.position + right, 0.5f * s, Scaled(col, 0.55f), true);
    Segment(g.position - right, g.position + right, 0.08f * s, col, false);
    Quad(g.position - right, {0.22f * s, 0.22f * s}, 0, col, true);
    Quad(g.position + right, {0.22f * s, 0.22f * s}, 0, col, true);
  }

  // Projectiles: a glow and a core.
  for (const Projectile& p : fx.projectiles.Slots()) {
    if (!p.alive) continue;
    const Color col = DisplayColor(p.color);
    // Along the flight: the unit velocity is the quad's axis (no angle to go through).
    const float speed = p.vel.magnitude();
    // A shot at rest has no direction, so it lies along x instead of dividing by zero.
    const Vec2 ax = speed > 1e-6f ? p.vel / speed : Vec2(1, 0);
    AlignedQuad(p.pos, {p.size * 2.4f, p.size * 1.6f}, ax, Scaled(col, 0.8f), true);
    // Half the colour plus half white makes the core paler than its glow: red (1, 0, 0) becomes
    // (1, 0.5, 0.5).
    AlignedQuad(p.pos, {p.size * 0.8f, p.size * 0.45f}, ax, Scaled(col, 0.5f) + Color(0.5f, 0.5f, 0.5f, 0.5f), false);
  }

  // Spin stars and blasts.
  for (const SpinStar& s : fx.stars) {
    const Color col = DisplayColor(s.color);
    // The arms grow with the star: at half of max_scale, a radius of 20 cells of 0.1 units reaches
    // 1 unit. max_scale is a divisor and must not be 0.
    const float reach = math::Clamp01(s.scale / s.max_scale) * s.radius_cells * unit;
    for (int k = 0; k < s.arms; ++k) {
      const Vec2 tip = s.pos + Turn({1, 0}, 360.0f / s.arms * k + s.angle + s.arm_offset) * reach;
      Segment(s.pos, tip, 0.35f, Scaled(col, 0.6f), true);
      Segment(s.pos, tip, 0.07f, col, false);
      // A hot point where each arm cuts.
      Quad(tip, {0.18f * s.scale, 0.18f * s.scale}, 0, col, true);
    }
    Quad(s.pos, {0.5f * s.scale, 0.5f * s.scale}, 0, col, true);
  }
  // A blast throws its flash and shock ring once, when it goes off.
  for (MortarBlast& b : fx.blasts) {
    // The flag is kept in the director's blast, so a blast is thrown in one frame and its
    // particles then run by themselves.
    if (b.thrown || !blasts_) continue;
    b.thrown = true;
    EmitParams at;
    at.position = Vec3(b.pos.x, b.pos.y, 0);
    at.startLifetime = std::max(0.05f, std::min(b.life, 0.6f));
    at.startColor = DisplayColor(b.color);
    at.startSize = 2 * b.radius;
    blasts_->Emit(at, 1);
    at.startColor = Scaled(DisplayColor(b.color), 0.7f);
    // The ring is drawn at 0.8 of its quad's half size, so 2.5 times the radius puts it at 1.25 *
    // 0.8 = 1 radius before the growth curve scales it.
    at.startSize = 2.5f * b.radius;
    shocks_->Emit(at, 1);
  }

  // Beams and bolts.
  if (Shooter* sh = director_->Player()) {
    for (const auto& w : sh->Weapons()) {
      for (const FlashLine& l : w->Lines()) {
        if (!l.enabled || l.alpha <= 0 || l.points.size() < 2) continue;
        const Color col = DisplayColor(l.color);
        // The line's order picks its look: 60 is a soft line at its own width, 61 a flat white
        // one, 62 a soft one in the line's colour, and other values a flat one in that colour.
        // Apart from 60 they are drawn 1.4 times as wide. Fading darkens the colour and leaves its
        // alpha channel alone.
        const bool glow = l.order == 60;
        const Color c = glow ? Scaled(col, l.alpha) : (l.order == 61 ? Scaled(Color::white(), l.alpha) : Scaled(col, l.alpha));
        for (std::size_t k = 1; k < l.points.size(); ++k)
          Segment({l.points[k - 1].x, l.points[k - 1].y}, {l.points[k].x, l.points[k].y}, l.width * (glow ? 1 : 1.4f), c,
                  glow || l.order == 62);
      }
    }
    // The ship: a glowing hull with its muzzles, and the charge bar under it.
    const float s = director_->PlayerScale();
    const Color outside = DisplayColor(sh->outside_color);
    const Color accent = DisplayColor(cfg.Theme.Accent);
    // A skin stands in for the whole body: halo and both layers.
    if (!skin_sprite_) {
      Quad(sh->position, {0.9f * s, 0.9f * s}, 0, Scaled(accent, 0.5f), true);
      DrawHull(*sh, s, outside, accent, !outside_sprite_, !inside_sprite_);
    }
    // Stands outside the skin test, so the muzzles glow on a skin too.
    for (int i = 0; i < sh->MuzzleCount(); ++i) {
      if (!sh->MuzzleVisible(i)) continue;
      const MuzzlePoint m = sh->MuzzleWorld(i);
      Quad({m.position.x, m.position.y}, {0.14f * s, 0.14f * s}, 0, outside, true);
    }
  }

  fx_mesh_->Clear();
  fx_mesh_->SetVertices(v_);
  fx_mesh_->SetColors(std::span<const Color32>(c_));
  fx_mesh_->SetUVs(0, uv_);
  // The effects spread over the whole scene: bounds wide enough never to cull them, not measured.
  fx_mesh_->SetIndices(std::span<const std::uint32_t>(i_), MeshTopology::Triangles, false);
  fx_mesh_->SetBounds({{0, 0, 0}, {1e4f, 1e4f, 1}});
}

// Builds a hidden card for one weapon; SyncInterface later shows and places it. Name, price and
// icon are set here once, so a card serves the same weapon at each opening. A null weapon gives
// empty texts and a white dot.
CreativeRunner::Card& CreativeRunner::MakeCard(const WeaponConfig* w) {
  const ui::kit::Palette& pal = ui::kit::Theme::Current().palette;
  GameObject* card = ui::CreateUiObject("WeaponCard", ui_->transform());
  Rect(card)->setSizeDelta({WeaponPickPanel::kCardWidth, WeaponPickPanel::kCardHeight});
  GameObject* glow = ui::CreateUiObject("SpecialGlow", card->transform());
  Rect(glow)->setSizeDelta({WeaponPickPanel::kCardWidth + 60, WeaponPickPanel::kCardHeight + 60});
  auto* glow_image = glow->AddComponent<ui::Image>();
  glow_image->setSprite(SpriteFactory::Glow(128, pal.credits, 1.2f));
  glow_image->raycastTarget = false;
  glow->SetActive(false);
  auto* bg = card->AddComponent<ui::Image>();
  bg->setSprite(SpriteFactory::Panel(28, pal.panel.WithAlpha(pal.panel_alpha), 4, pal.panel_rim));
  bg->setType(ui::ImageType::Sliced);
  const Color tint = w ? DisplayColor(w->Color) : Color::white();
  GameObject* halo = ui::CreateUiObject("IconGlow", card->transform());
  Rect(halo)->setSizeDelta({200, 200});
  Rect(halo)->setAnchoredPosition({0, 50});
  auto* halo_image = halo->AddComponent<ui::Image>();
  halo_image->setSprite(SpriteFactory::Glow(128, Color::white(), 1.5f));
  halo_image->setColor(tint.WithAlpha(0.7f));
  halo_image->raycastTarget = false;
  GameObject* icon = ui::CreateUiObject("Icon", card->transform());
  Rect(icon)->setSizeDelta({120, 120});
  Rect(icon)->setAnchoredPosition({0, 50});
  auto* icon_image = icon->AddComponent<ui::Image>();
  icon_image->setSprite(WeaponIcon(w));
  // White leaves the sprite as it is: WeaponIcon has already put the weapon's colour into the
  // shapes that take one, and a tint here would multiply it in twice.
  icon_image->setColor(Color::white());
  icon_image->raycastTarget = false;
  auto text = [&](const char* name, float y, float size, const std::string& value, Color col) {
    GameObject* t = ui::CreateUiObject(name, card->transform());
    Rect(t)->setSizeDelta({WeaponPickPanel::kCardWidth - 20, WeaponPickPanel::kNameBoxHeight});
    Rect(t)->setAnchoredPosition({0, y});
    auto* l = t->AddComponent<ui::Label>();
    l->setFontSize(size);
    l->setAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    l->SetPlainText(value);
    l->setColor(col);
    l->raycastTarget = false;
    // Laid out and its glyphs rasterised now, not in the frame the panel opens.
    l->ForceMeshUpdate();
  };
  text("Name", WeaponPickPanel::kNameY, 46, w ? w->DisplayName : "", pal.text);
  text("Price", -150, 38, w ? "$ " + std::to_string(w->Price) : "", pal.credits);
  auto* button = card->AddComponent<ui::Button>();
  // One number shared by the button's handler and the Card entry: SyncInterface writes the panel
  // index into it and the handler reads it at the click. -1 means that the card is not in use and
  // a click does nothing. The handler's director pointer stays valid because DestroyView takes the
  // buttons away before the director is replaced or reset.
  auto index = std::make_shared<int>(-1);
  CreativeDirector* d = director_.get();
  button->onClick.Connect(card, [d, index] {
    if (d->Panel() && *index >= 0) d->Panel()->PickIndex(*index);
  });
  card->SetActive(false);
  cards_.push_back({card, glow_image, w, std::move(index)});
  return cards_.back();
}

void CreativeRunner::SyncInterface() {
  if (!ui_) return;
  Camera* cam = SceneCamera();
  // Screen pixels to canvas units.
  const auto* scaler = ui_->GetComponent<ui::CanvasScaler>();
  const float factor = scaler ? scaler->Factor() : 0.0f;
  // Canvas units for each screen pixel: on a 720 x 1560 screen the factor is 2/3, so a point at x
  // 360 lands at 540. Without a usable factor, pixels are taken as units.
  const float to_ref = factor > 0 ? 1 / factor : 1.0f;
  for (std::size_t i = 0; i < gate_labels_.size() && i < director_->Gates().size(); ++i) {
    const Gate& g = director_->Gates()[i];
    gate_labels_[i]->gameObject()->SetActive(g.active && cam);
    if (!g.active || !cam) continue;
    const Vec3 sp = cam->WorldToScreenPoint({g.position.x, g.position.y + 0.55f * director_->GateScale(static_cast<int>(i)), 0});
    Rect(gate_labels_[i]->gameObject())->setAnchoredPosition({sp.x * to_ref, sp.y * to_ref});
  }

  // The charge bar under the ship, in world units turned to the canvas's.
  ChargeBar* bar = director_->Bar();
  Shooter* sh = director_->Player();
  const bool bar_shown = bar && sh && cam;
  bar_->SetActive(bar_shown);
  if (bar_shown) {
    const float s = director_->PlayerScale();
    const Vec2 at = sh->position + Vec2(0, -0.95f * s);
    // The 0.08 is a margin of 0.04 on each side: at scale 1 the track is 1.68 x 0.22 and the full
    // fill 1.6 x 0.14. Projecting two opposite corners gives the size on the canvas under the
    // camera's current zoom.
    const float w = 1.6f * s + 0.08f, h = 0.14f * s + 0.08f;
    const Vec3 lo = cam->WorldToScreenPoint({at.x - w / 2, at.y - h / 2, 0});
    const Vec3 hi = cam->WorldToScreenPoint({at.x + w / 2, at.y + h / 2, 0});
    Rect(bar_.get())->setAnchoredPosition({(lo.x + hi.x) / 2 * to_ref, (lo.y + hi.y) / 2 * to_ref});
    const Vec2 size{std::abs(hi.x - lo.x) * to_ref, std::abs(hi.y - lo.y) * to_ref};
    Rect(bar_.get())->setSizeDelta(size);
    // Turns the 0.04 margin into canvas units: a track 252 wide has a margin of 0.04 / 1.68 * 252
    // = 6, so a full fill is 240 wide.
    const float inset = 0.04f / w * size.x;
    if (ui::Image* f = bar_fill_.get()) {
      f->setColor(DisplayColor(bar->FillColor()));
      f->gameObject()->SetActive(bar->Value() > 0);
      ui::RectTransform* r = Rect(f->gameObject());
      r->setAnchoredPosition({inset, 0});
      r->setSizeDelta({std::clamp(bar->Value(), 0.0f, 1.0f) * (size.x - 2 * inset), -2 * inset});
    }
  }

  WeaponPickPanel* panel = director_->Panel();
  const bool open = panel && panel->IsOpen();
  overlay_->SetActive(open);
  if (open) overlay_->GetComponent<ui::Image>()->setColor(ui::kit::Theme::Current().palette.dim.WithAlpha(0.72f * panel->OverlayAlpha()));
  // The cards were made with the scene: opening a panel only shows the ones of its weapons.
  if (!open && cards_shown_ >= 0) {
    for (Card& c : cards_) {
      c.root->SetActive(false);
      *c.index = -1;
    }
    cards_shown_ = -1;
  }
  // cards_shown_ below 0 means that no cards are handed out yet, so this block assigns them once,
  // and the next one follows their animation in each frame the panel is open.
  if (open && cards_shown_ < 0) {
    cards_shown_ = panel->Count();
    for (int i = 0; i < panel->Count(); ++i) {
      const WeaponConfig* w = panel->Cards()[i].weapon;
      Card* card = nullptr;
      // A card that already has an index is passed over, so a weapon offered twice gets two cards.
      for (Card& c : cards_)
        if (c.weapon == w && *c.index < 0) {
          card = &c;
          break;
        }
      // A weapon shown more often than the scene foresaw gets its card now.
      if (!card) card = &MakeCard(w);
      *card->index = i;
      card->root->SetActive(true);
      card->root->transform()->SetAsLastSibling();
    }
  }
  if (open) {
    for (Card& c : cards_) {
      const int i = *c.index;
      if (i < 0 || i >= panel->Count()) continue;
      const WeaponCard& model = panel->Cards()[i];
      GameObject* card = c.root.get();
      Rect(card)->setAnchoredPosition(panel->CardPosition(i));
      // A negative scale would mirror the card, so it stops at 0.
      const float s = std::max(0.0f, model.scale.value);
      card->transform()->setLocalScale({s, s, 1});
      c.glow->gameObject()->SetActive(model.glow);
      const float g = model.GlowScale();
      c.glow->transform()->setLocalScale({g, g, 1});
    }
  }
  PickHintFinger* finger = director_->Finger();
  const bool shown = finger && finger->Visible();
  finger_->SetActive(shown);
  if (shown) {
    // Opening the panel moves its cards to the end of the sibling list, so the finger is put last
    // again to stay on top of them.
    finger_->transform()->SetAsLastSibling();
    Rect(finger_.get())->setAnchoredPosition(finger->Position());
    finger_->transform()->setLocalScale({finger->Scale(), finger->Scale(), 1});
  }
}

}  // namespace orv::creatives
