/*
 * Shows the supported languages as a list of rows and carries out the switch when one is chosen.
 * Templates build the popup and row trees; Init then fills the list through BuildRows, which needs
 * the row prefab, container and flags the template has set. A click travels from the row's button
 * through its stored callback to OnItemClicked, which either closes the popup or marks it as
 * applying and calls LanguageSwitch::Apply. Apply changes the language, clears the open popups and
 * reloads the gameplay scene, so the popup does not outlive a switch.
 */
#include "game/shell/language_select_popup.h"

#include <utility>

#include "engine/core/scene.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "game/localization/loc_arabic.h"
#include "game/seams/game_tracking.h"
#include "game/seams/popup_hooks.h"
#include "game/seams/run_hooks.h"
#include "game/shell/controller_manager.h"
#include "game/shell/scene_loading_controller.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup_panel_fit.h"
#include "game/ui/scroll_cue.h"

namespace orv {

namespace {
// Folds only ASCII A to Z, which is enough for language codes: "PT-br" equals "pt-BR".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
}  // namespace

// ---- The switch ----

bool LanguageSwitch::Apply(std::string_view requested) {
  // This check must come before IndexOf below, whose result is used directly as an index into the
  // language list.
  if (!Loc::IsSupported(requested)) return false;
  // The listed spelling, so "AR" is the same choice as "ar".
  const std::string code(Loc::Languages()[static_cast<std::size_t>(Loc::IndexOf(requested))].Code);
  // A copy taken before SetLanguage, because the tracking call further down still needs the old
  // code.
  const std::string previous = Loc::Language();
  if (code == previous) return false;
  // The run is captured while the old scene and language are still in place; the reload below
  // replaces that scene. The handler is optional.
  if (LiveRunHooks::CaptureRunStateHandler) LiveRunHooks::CaptureRunStateHandler();
  Loc::SetLanguage(code);
  GameTracking::LanguageChanged(previous, code);
  // Every open popup (the list too) goes at once; the reload rebuilds the screen.
  if (gameui::GamePopupController* popups = gameui::GamePopupController::Instance()) {
    popups->ResetForSceneReload();
  } else {
    PopupFactory::CloseAllPopups();
  }
  // Without a loading controller the scene is loaded directly, with no black transition.
  if (SceneLoadingController* loading = ControllerManager::SceneLoading()) {
    loading->OpenScene(kSceneName, SceneTransition::Black, {});
  } else {
    SceneManager::LoadScene(kSceneName);
  }
  return true;
}

// ---- A row ----

void LanguageItemUI::Setup(const Loc::LanguageInfo& language, SpritePtr flag, bool selected,
                           std::function<void(const std::string&)> on_clicked) {
  code_ = std::string(language.Code);
  on_clicked_ = std::move(on_clicked);
  if (NameText) {
    // The native name never goes through the tables: each language reads its own name.
    NameText->setRightToLeft(language.IsRightToLeft);
    // Only right-to-left names pass through LocArabic::Prepare; the others are shown as listed.
    NameText->setText(language.IsRightToLeft ? LocArabic::Prepare(language.NativeName)
                                             : std::string(language.NativeName));
  }
  if (FlagImage) {
    // A language without a flag hides the image object instead of leaving an empty picture in the
    // row.
    FlagImage->gameObject()->SetActive(flag != nullptr);
    if (flag) FlagImage->setSprite(std::move(flag));
  }
  // The list reads in the interface's direction: in a right-to-left language each flag stands at
  // the row's right end and every name, whatever its own script, is aligned right.
  const bool rtl = Loc::CurrentLanguage().IsRightToLeft;
  if (NameText) {
    NameText->setAlignment(rtl ? ui::HAlign::Right : ui::HAlign::Left, NameText->verticalAlignment());
    Transform* parent = NameText->transform()->parent();
    // The row's layout group is looked up on the name's parent, so the name must stay a direct
    // child of that group for the mirroring to work.
    if (auto* row = parent ? parent->gameObject()->GetComponent<ui::HorizontalLayoutGroup>() : nullptr) {
      row->reverseArrangement = rtl;
      row->childAlignment = rtl ? ui::Alignment::MiddleRight : ui::Alignment::MiddleLeft;
      row->SetDirty();
    }
  }
  SetSelected(selected);
  // The callback and code are read at click time, so a later Setup on the same row takes effect.
  if (Button) ui::kit::Rebind(Button->onClick, this, [this] {
    if (on_clicked_) on_clicked_(code_);
  });
}

// Swaps the whole background sprite, so both sprites must be assigned before Setup runs, as the
// row template does.
void LanguageItemUI::SetSelected(bool selected) {
  selected_ = selected;
  if (BackgroundImage) BackgroundImage->setSprite(selected ? SelectedSprite : UnselectedSprite);
}

// ---- The popup ----

const gameui::PopupKind LanguageSelectPopup::Kind{"LanguageSelectPopup"};

void LanguageSelectPopup::InstallTemplate(gameui::GamePopupController& popups) {
  // Open comes through here each time; the lookup keeps it from installing a second template for
  // the same kind.
  if (!popups.Find(Kind.id())) popups.Kept() += popups.Install(Kind, MakeTemplate());
}

void LanguageSelectPopup::Open(std::function<void()> on_closed) {
  if (gameui::GamePopupController* popups = gameui::GamePopupController::Instance()) {
    InstallTemplate(*popups);
    popups->Open(Kind, std::move(on_closed), false);
    return;
  }
  // Without the game's popup stack (the shell's fallback layer) nothing calls Init.
  PopupFactory::ShowPopup(kPopupName, [] {
    // The first call returns the template and the second builds the tree. Init gets an empty
    // completion because `on_closed` is handed to ShowPopup instead.
    GameObject* root = MakeTemplate()();
    if (auto* popup = root->GetComponent<LanguageSelectPopup>()) popup->Init({});
    return root;
  }, false, std::move(on_closed));
}

void LanguageSelectPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  BuildRows();
}

// Can run again: old rows are destroyed before new ones are made. Each new row follows the order
// of Loc::Languages().
void LanguageSelectPopup::BuildRows() {
  for (const Ref<LanguageItemUI>& item : items_)
    if (item) Destroy(item->gameObject());
  items_.clear();
  const std::string current = Loc::Language();
  // The row callbacks hold this reference and test it, so a click that arrives after the popup is
  // gone does nothing.
  Ref<LanguageSelectPopup> self(this);
  for (const Loc::LanguageInfo& language : Loc::Languages()) {
    // Without a table the choice would silently show English.
    if (!Loc::HasTable(language.Code)) continue;
    GameObject* row = ItemPrefab ? Instantiate(ItemPrefab, ItemContainer.get()) : nullptr;
    auto* item = row ? row->GetComponent<LanguageItemUI>() : nullptr;
    if (!item) continue;
    SpritePtr flag;
    // The first flag with a matching code wins; with no match `flag` stays null and Setup hides
    // the image.
    for (const LanguageFlag& f : Flags) {
      if (EqualsIgnoringCase(f.Code, language.Code)) {
        flag = f.Flag;
        break;
      }
    }
    item->Setup(language, flag, language.Code == current, [self](const std::string& code) {
      if (self) self->OnItemClicked(code);
    });
    items_.push_back(item);
  }
}

void LanguageSelectPopup::OnItemClicked(const std::string& code) {
  if (applying_) return;
  if (code == Loc::Language()) {
    Close();
    return;
  }
  // Set before the switch and not cleared here: from now on further clicks, Close and taps on the
  // dark background are ignored until the reload takes the popup away.
  applying_ = true;
  for (const Ref<LanguageItemUI>& item : items_)
    if (item) item->SetSelected(item->Code() == code);
  // Keep this last, since Apply tears down the open popups, this one included.
  LanguageSwitch::Apply(code);
}

void LanguageSelectPopup::Close() {
  if (applying_) return;
  PopupFactory::CloseActivePopup(true, Callback());
}

// ---- Templates in the game's look ----

namespace {
using namespace ui::kit;

struct RowLook {
  SpritePtr unselected, selected;
};
// Built on first use and kept, so the sprites hold the theme's colours and radius from that
// moment.
const RowLook& Look() {
  static const RowLook look = [] {
    const Theme& th = Theme::Current();
    const int r = th.spacing.button_radius;
    return RowLook{SpriteFactory::Panel(r, th.palette.raised),
                   SpriteFactory::Panel(r, th.palette.raised, 4.f, th.palette.action)};
  }();
  return look;
}
}  // namespace

Template LanguageSelectPopup::MakeItemTemplate() {
  return [] {
    const Theme& th = Theme::Current();
    GameObject* root = ui::CreateUiObject("LanguageItem");
    auto* item = root->AddComponent<LanguageItemUI>();
    ImageElement background = Image(root, Look().unselected);
    background.Fill(0).Name("Background");
    if (auto* img = background.image()) img->setType(ui::ImageType::Sliced);
    auto* button = root->AddComponent<ui::Button>();
    button->setTargetGraphic(background.image());
    // This group becomes the name's parent, where Setup looks for the layout to mirror.
    GroupElement row = Row(root, th.spacing.m).Fill(ui::Padding{th.spacing.m, th.spacing.m, 0, 0});
    row.Align(ui::Alignment::MiddleLeft).ControlSize(true, true).Expand(false, false);
    // 72 x 48 has the same 3:2 shape as the 96 x 64 flag textures, so the flags fill the box.
    ImageElement flag = Image(row, nullptr).Name("Flag").Preferred(72, 48).PreserveAspect();
    // The name takes the width the flag leaves over; without it a right-aligned name would have no
    // room to move.
    LabelElement name = Label(row, "", TextStyle::Body).Name("Name").Flexible(1, -1).Preferred(-1, 60);
    name.Align(ui::HAlign::Left);
    item->Button = button;
    item->NameText = name.label();
    item->BackgroundImage = background.image();
    item->FlagImage = flag.image();
    item->UnselectedSprite = Look().unselected;
    item->SelectedSprite = Look().selected;
    return root;
  };
}

Template LanguageSelectPopup::MakeTemplate() {
  return [] {
    const Theme& th = Theme::Current();
    const Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject(kPopupName);
    Element(root).Fill(0);
    auto* popup = root->AddComponent<LanguageSelectPopup>();

    ImageElement panel = Panel(root, "Panel").Size(640, 1120);
    // On a short screen the list of languages gives way (it scrolls), not the type.
    gameui::FitPanelToRoom(root, panel.rect(), {640, 1120});
    const float title_h = TitleBandHeight();
    LabelElement title = PopupTitle(panel, false).title;
    ButtonElement close = Button(panel, "", Accent::Action, ButtonKind::Secondary).Name("Close");
    close.Dock(ui::RectTransform::Edge::Bottom, sp.button_height, sp.l);
    if (auto* r = close.rect()) {  // centred at the foot, not across it
      r->setAnchors({0.5f, 0}, {0.5f, 0});
      r->setSizeDelta({280, sp.button_height});
    }
    ScrollListElement list = ScrollList(panel).Name("Languages");
    // The top padding clears the title band. The bottom one adds the Close button's inset, its
    // height and a gap, so the list ends sp.m above the button.
    list.Fill(ui::Padding{sp.l, sp.l, sp.m + title_h + sp.s, sp.l + sp.button_height + sp.m});
    gameui::AddScrollCue(list.object());
    GroupElement content = list.content();
    content.Spacing(sp.s).ControlSize(true, true).Expand(true, false);

    popup->TitleText = title.label();
    popup->CloseButton = close.button();
    popup->ItemContainer = content.transform();
    // The content group controls its children's heights, so each row needs a layout element that
    // asks for row_height.
    popup->ItemPrefab = [] {
      GameObject* row = MakeItemTemplate()();
      auto* le = row->AddComponent<ui::LayoutElement>();
      le->preferredHeight = Theme::Current().spacing.row_height;
      return row;
    };
    // Must be set before Init, because BuildRows reads the flags when it makes the rows.
    popup->Flags = LanguageFlags();
    if (popup->TitleText) Loc::Set(*popup->TitleText, "Popups.Language.Title");
    if (ui::Label* caption = close.caption()) Loc::Set(*caption, "Common.Close");
    Ref<LanguageSelectPopup> self(popup);
    close.OnClick([self] {
      if (self) self->Close();
    });
    return root;
  };
}

}  // namespace orv
