#pragma once
// Interactive controls: buttons, sliders and input fields, on a common selectable base that
// tints a target graphic by state.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace orv::ui {

class Label;

enum class Transition { None, ColorTint };

struct ColorBlock {
  Color normal = Color::white();
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color selected{0.96f, 0.96f, 0.96f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
  bool operator==(const ColorBlock&) const = default;
};

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  // Its own flag and every canvas group above it.
  bool IsInteractable() const;
  bool interactable() const { return interactable_; }
  // `instant` skips the colour fade of the transition.
  void SetInteractable(bool on, bool instant = false);
  void setInteractable(bool on) { SetInteractable(on, false); }

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Graphic* targetGraphic() const { return target_.get(); }
  void setTargetGraphic(Graphic* g);
  State currentState() const { return state_; }
  bool isPointerDown() const { return pointer_down_; }
  bool isPointerInside() const { return pointer_inside_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  void Refresh(bool instant);
  virtual State ComputeState() const;

 private:
  Ref<Graphic> target_;
  CanvasGroupChain groups_;
  bool interactable_ = true;
  bool pointer_down_ = false;
  bool pointer_inside_ = false;
  bool last_interactable_ = true;
  State state_ = State::Normal;
};

class Button final : public Selectable, public PointerClickHandler {
 public:
  // Listeners: Connect adds (a Connection removes it), Clear removes all; replacing is Clear then
  // Connect. A listener on another object connects with itself as owner (Connect(this, ...) or
  // Listen(button->onClick, ...)), so destroying it first leaves no call into freed memory.
  Signal<> onClick;
  // A tap (primary pointer) that both pressed and released while the button was not interactable.
  Signal<> onDisabledTap;

  // Calls the click listeners as a tap would (only while interactable).
  void Press();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  bool pressed_while_disabled_ = false;
};

class Slider final : public Selectable, public InitializePotentialDragHandler, public DragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void setRange(float min, float max);
  bool wholeNumbers() const { return whole_; }
  void setWholeNumbers(bool on);
  Direction direction() const { return direction_; }
  void setDirection(Direction d);

  float value() const { return value_; }
  // Clamped (and rounded with whole numbers); tells the listeners when it changed.
  void setValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float n);

  // The bar stretched from the start to the value, and the knob placed at the value; both are
  // optional and are moved by their anchors inside their parents.
  void setFillRect(RectTransform* r);
  void setHandleRect(RectTransform* r);
  RectTransform* fillRect() const { return fill_.get(); }
  RectTransform* handleRect() const { return handle_.get(); }

  Signal<float> onValueChanged;

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void FromPointer(const PointerEventData& e);
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> fill_, handle_;
};

enum class ContentType { Standard, EmailAddress, Password, IntegerNumber, DecimalNumber, Alphanumeric };

// What an on-screen keyboard is asked to show.
struct KeyboardRequest {
  std::string text;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;
  bool secure = false;
};

class InputField final : public Selectable, public PointerClickHandler, public SelectHandler {
 public:
  const std::string& text() const { return text_; }
  // Keeps what the content type allows and the character limit; tells the listeners.
  void setText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);

  ContentType contentType() const { return content_type_; }
  void setContentType(ContentType t);
  // Most UTF-16 code units the text may hold; 0 for no limit.
  int characterLimit() const { return limit_; }
  void setCharacterLimit(int limit);
  bool readOnly = false;
  char32_t asteriskChar = U'*';
  // The caret drawn after the text while focused, blinking at this rate (0: steady).
  float caretBlinkRate = 0.85f;

  // The label showing the text (markup is never interpreted) and the graphic shown while empty.
  void setTextComponent(Label* label);
  Label* textComponent() const;
  void setPlaceholder(Graphic* g);
  Graphic* placeholder() const { return placeholder_.get(); }

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  // Editing, as keyboards drive it.
  void InsertText(std::string_view utf8);
  void DeleteBackward();
  void Submit();
  // A keyboard that reports the whole text (phones).
  void SetTextFromKeyboard(std::string_view text);

  Signal<const std::string&> onValueChanged;
  Signal<const std::string&> onEndEdit;
  Signal<const std::string&> onSubmit;

  // The platform keyboard: opened when a field gains focus, closed when it loses it. The default
  // starts and stops the window's text input.
  struct KeyboardHook {
    std::function<void(InputField&, const KeyboardRequest&)> open;
    std::function<void(InputField&)> close;
  };
  static void SetKeyboardHook(KeyboardHook hook);
  // Typed text for the focused field (the window host's text events end up here).
  static void FeedText(std::string_view utf8);

  // Whether one character may be typed into text `before` under a content type.
  static bool Accepts(ContentType type, std::u32string_view before, char32_t c);

  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  std::string Filter(std::string_view text) const;
  void Refresh();
  void Changed(bool notify);
  std::string text_;
  ContentType content_type_ = ContentType::Standard;
  int limit_ = 0;
  Ref<Label> label_;
  Ref<Graphic> placeholder_;
  bool focused_ = false;
  bool caret_on_ = false;
  float focus_time_ = 0;
};

}  // namespace orv::ui
