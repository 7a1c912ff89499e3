/*
 * Fills and builds the panel that reveals a rolled skill. Open sets the icon and name colour for
 * the kind, restarts Reveal with the localized texts and shows the panel; Apply then copies
 * Reveal's current progress to the widgets. Apply keeps no progress of its own, so Skip can jump
 * Reveal to its end and call it again. BuildSkillClaimUI makes the panel once, hidden, and Open
 * can be called for each roll.
 */
#include "game/skills/views/skill_claim_ui.h"

#include "engine/core/time.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/skills/skill_look.h"
#include "game/skills/views/skill_icons.h"
#include "game/state/player_data.h"

namespace orv::skills {
namespace kit = ui::kit;

void SkillClaimUI::Open(SkillKind kind) {
  if (ui::Image* icon = SkillImage.get()) {
    SpritePtr s = SkillIcons::For(kind, 160);
    icon->gameObject()->SetActive(s != nullptr);
    if (s) {
      icon->setSprite(s);
      icon->setColor(SkillIcons::Tint(kind));
    }
  }
  // The colour comes from the rarity stored in the player data at this moment, so a roll must be
  // recorded before the panel opens.
  if (ui::Label* t = NameText.get()) t->setColor(RarityLook::ColorOf(PlayerData::GetSkillState(kind).Rarity));
  Reveal.Start(Loc::SkillName(kind), Loc::SkillDescription(kind));
  gameObject()->SetActive(true);
  // Applied at once, so the reused panel does not show the previous roll's full text and claim
  // button on its first frame.
  Apply();
}

void SkillClaimUI::Apply() {
  // Texts are shown as plain text: a partly typed markup tag must never be read as one.
  if (ui::Label* t = NameText.get()) Loc::SetPlainText(*t, Reveal.VisibleName());
  if (ui::Label* t = DescriptionText.get()) Loc::SetPlainText(*t, Reveal.VisibleDescription());
  if (ui::CanvasGroup* g = SkillCanvasGroup.get()) g->setAlpha(Reveal.IconAlpha());
  if (ClaimButton) ClaimButton->gameObject()->SetActive(Reveal.ClaimShown());
}

SkillClaimUI* BuildSkillClaimUI(Transform* hud_root) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  kit::ImageElement root = kit::Box(kit::Parent(hud_root), pal.backdrop.WithAlpha(0.86f), "SkillClaim");
  // The full-screen box takes raycasts, so taps do not reach the HUD beneath and land on the
  // backdrop button instead.
  root.Fill(0).Raycast(true);
  GameObject* go = root.object();
  go->SetActive(false);
  auto* backdrop = go->AddComponent<ui::Button>();
  kit::ImageElement card = kit::Panel(root, "Card").Size(600, 640);  // fits a landscape screen
  auto picture = kit::Rect(card, "Skill").Anchor({0.5f, 1}).Size(200, 200).Pos(0, -40);
  // The group sits on the picture's parent, so the glow and the icon fade in together through one
  // alpha.
  auto* group = picture.object()->AddComponent<ui::CanvasGroup>();
  kit::Image(picture, SpriteFactory::Glow(128), pal.action.WithAlpha(0.25f), "Glow").Fill(-24).Raycast(false);
  auto icon = kit::Image(picture, nullptr, Color::white(), "Icon").Fill(20).PreserveAspect(true).Raycast(false);
  // The name covers 262 to 326 units below the card's top and the description 334 to 484, so
  // changing one height means moving the other.
  auto name = kit::Label(card, "", kit::TextStyle::Title).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -262).Size(-64, 64)
                  .Align(ui::HAlign::Center).Wrap();
  auto desc = kit::Label(card, "", kit::TextStyle::Body).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -334).Size(-80, 150)
                  .Align(ui::HAlign::Center, ui::VAlign::Top).Wrap().Color(pal.text_muted);
  auto claim = kit::Button(card, "", kit::Accent::Success).Name("Claim").Anchor({0.5f, 0}).Size(320, 96).Pos(0, 40);
  if (ui::Label* l = claim.caption()) Loc::Set(*l, "Popups.SkillClaim.Claim");
  // Added while the panel is still inactive, so the references below are in place before Open
  // first shows it.
  auto* ui = go->AddComponent<SkillClaimUI>();
  ui->SkillImage = icon.image();
  ui->SkillCanvasGroup = group;
  ui->NameText = name.label();
  ui->DescriptionText = desc.label();
  ui->BackgroundButton = backdrop;
  ui->ClaimButton = claim.button();
  return ui;
}

}  // namespace orv::skills
