/*
 * Turns pointer, drag, text and key input into control state, and that state into tint colours,
 * anchors and label text. Selectable keeps the pressed and inside flags and derives one state from
 * them, which picks the colour. Slider sends its value changes through one setter that clamps,
 * redraws and signals. InputField sends text through one filter; the focused field sits in a
 * static slot, and typed text waits for it in a locked queue that its Update drains.
 */
#include "engine/ui/controls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/utf.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"

namespace orv::ui {

// ---- selectable ---------------------------------------------------------------------------------

bool Selectable::IsInteractable() const { return interactable_ && groups_.AllowsInteraction(gameObject()); }

// Turning the control off drops the pressed flag, so it does not come back as pressed if it is
// turned on again before the release. The inside flag stays, since the pointer has not moved.
void Selectable::SetInteractable(bool on, bool instant) {
  if (interactable_ == on) return;
  interactable_ = on;
  if (!on) pointer_down_ = false;
  Refresh(instant);
}

void Selectable::setTargetGraphic(Graphic* g) {
  target_ = g;
  Refresh(true);
}

// A target set before Awake is kept; otherwise the object's own graphic is tinted.
void Selectable::Awake() {
  if (!target_) target_ = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  last_interactable_ = IsInteractable();
  Refresh(true);
}

// Without the reset, a control disabled under the pointer would show as pressed or highlighted
// when enabled again. The target returns to white with no fade, so the last tint does not stay on
// it.
void Selectable::OnDisable() {
  pointer_down_ = false;
  pointer_inside_ = false;
  if (Graphic* g = target_.get(); g && transition == Transition::ColorTint) g->CrossFadeColor(Color::white(), 0, true);
}

void Selectable::Update() {
  // Canvas groups above may change without telling: follow them.
  const bool now = IsInteractable();
  // Only a change starts a fade. Refresh records the value too, so a change made through
  // SetInteractable is not seen here as a second one.
  if (now != last_interactable_) {
    last_interactable_ = now;
    Refresh(false);
  }
}

// The order is the priority: disabled hides pressed, and pressed hides highlighted, so a held
// control keeps its pressed colour when the pointer slides off it.
Selectable::State Selectable::ComputeState() const {
  if (!IsInteractable()) return State::Disabled;
  if (pointer_down_) return State::Pressed;
  if (pointer_inside_) return State::Highlighted;
  return State::Normal;
}

// The state is stored before the early return, so currentState() is also right for a control with
// no target or no tint.
void Selectable::Refresh(bool instant) {
  last_interactable_ = IsInteractable();
  state_ = ComputeState();
  Graphic* g = target_.get();
  if (!g || transition != Transition::ColorTint) return;
  Color c = colors.normal;
  switch (state_) {
    case State::Normal: c = colors.normal; break;
    case State::Highlighted: c = colors.highlighted; break;
    case State::Pressed: c = colors.pressed; break;
    case State::Selected: c = colors.selected; break;
    case State::Disabled: c = colors.disabled; break;
  }
  c = c * colors.colorMultiplier;
  g->CrossFadeColor(c, instant ? 0.0f : colors.fadeDuration, true);
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // A press that lands while disabled is not recorded, so enabling the control in the middle of it
  // does not show it as pressed.
  if (IsInteractable()) pointer_down_ = true;
  Refresh(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  pointer_down_ = false;
  Refresh(false);
}

// Recorded while disabled as well, so a control enabled under a resting pointer is highlighted at
// once.
void Selectable::OnPointerEnter(PointerEventData&) {
  pointer_inside_ = true;
  Refresh(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointer_inside_ = false;
  Refresh(false);
}

// ---- button -------------------------------------------------------------------------------------

void Button::Press() {
  if (isActiveAndEnabled() && IsInteractable()) onClick.Emit();
}

void Button::OnPointerDown(PointerEventData& e) {
  // Kept for the click that may follow. Each left press overwrites it, so a press that was
  // released elsewhere leaves nothing behind for the next one.
  if (e.button == PointerButton::Left) pressed_while_disabled_ = !IsInteractable();
  Selectable::OnPointerDown(e);
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // The state at release decides. Pressed while disabled and released after being enabled is a
  // normal click; pressed while enabled and released while disabled emits nothing.
  if (IsInteractable()) {
    pressed_while_disabled_ = false;
    onClick.Emit();
    return;
  }
  if (pressed_while_disabled_) {
    pressed_while_disabled_ = false;
    onDisabledTap.Emit();
  }
}

// ---- slider -------------------------------------------------------------------------------------

void Slider::setRange(float min, float max) {
  min_ = min;
  max_ = max;
  // Setting the old value again fits it to the new range and tells listeners if it moved: 8
  // becomes 5 when the range goes from 0..10 to 0..5.
  Set(value_, true);
  UpdateVisuals();
}

void Slider::setWholeNumbers(bool on) {
  whole_ = on;
  Set(value_, true);
}

void Slider::setDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::setValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  // An empty range would divide by zero. A reversed one works: with min 10, max 0 and value 7, the
  // result is -3 / -10 = 0.3.
  if (max_ == min_) return 0.0f;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) { setValue(min_ + (max_ - min_) * std::clamp(n, 0.0f, 1.0f)); }

void Slider::Set(float v, bool notify) {
  // The range may be reversed, and std::clamp needs its low bound first. NaN and the infinities
  // become the low bound, so value_ stays finite for a finite range.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  // An unchanged value still places the bar and knob again, but sends no signal. This also ends
  // the loop when a listener sets the same value back.
  if (v == value_) {
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Emit(value_);
}

void Slider::setFillRect(RectTransform* r) {
  fill_ = r;
  UpdateVisuals();
}

void Slider::setHandleRect(RectTransform* r) {
  handle_ = r;
  UpdateVisuals();
}

// Writes the value as anchors along the sliding axis and leaves the other axis as it was. At 0.25,
// left to right gives a bar over 0..0.25 and a knob at 0.25; right to left gives 0.75..1 and 0.75.
void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  const bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  const Axis axis = vertical ? Axis::Vertical : Axis::Horizontal;
  if (RectTransform* f = fill_.get()) {
    Vec2 amin = f->anchorMin(), amax = f->anchorMax();
    if (reverse) {
      SetAxisValue(amin, axis, 1.0f - n);
      SetAxisValue(amax, axis, 1.0f);
    } else {
      SetAxisValue(amin, axis, 0.0f);
      SetAxisValue(amax, axis, n);
    }
    f->setAnchors(amin, amax);
  }
  if (RectTransform* h = handle_.get()) {
    Vec2 amin = h->anchorMin(), amax = h->anchorMax();
    const float at = reverse ? 1.0f - n : n;
    // Both anchors meet at one point, so the knob moves along the axis without being stretched
    // over it.
    SetAxisValue(amin, axis, at);
    SetAxisValue(amax, axis, at);
    h->setAnchors(amin, amax);
  }
}

void Slider::FromPointer(const PointerEventData& e) {
  // The track is the knob's parent, else the bar's, else the slider itself.
  RectTransform* track = nullptr;
  // UpdateVisuals sets anchors as fractions of the parent, so the pointer must be measured in that
  // same parent for the knob to land under it.
  if (RectTransform* h = handle_.get()) track = h->parentRect();
  if (!track)
    if (RectTransform* f = fill_.get()) track = f->parentRect();
  if (!track) track = GetComponent<RectTransform>();
  if (!track) return;
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(track, e.position, e.pressEventCamera(), &local)) return;
  const Rect r = track->rect();
  const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  const bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  const float len = vertical ? r.height : r.width;
  if (len <= 0) return;
  // For a track 200 wide with xMin -100, local x 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
  // The clamp holds the end value while the pointer is dragged past the track.
  float n = vertical ? (local.y - r.yMin()) / len : (local.x - r.xMin()) / len;
  n = std::clamp(n, 0.0f, 1.0f);
  if (reverse) n = 1.0f - n;
  setNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  FromPointer(e);
}

// Without a threshold the event system begins the drag on the press itself, so the knob follows
// even the smallest movement.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  FromPointer(e);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

// ---- input field --------------------------------------------------------------------------------

namespace {

InputField::KeyboardHook& Hook() {
  // Built on first use, so a hook can be set at any time. The defaults test for SDL's video
  // subsystem, so a process without it can still focus fields.
  static InputField::KeyboardHook hook{
      [](InputField&, const KeyboardRequest&) {
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
      },
      [](InputField&) {
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
      }};
  return hook;
}

Ref<InputField>& Focused() {
  static Ref<InputField> f;
  return f;
}

// Text events may be delivered off the main thread on some platforms: they are queued and the
// focused field takes them in its Update.
struct TextQueue {
  // Guards pending. The watching flag is used by EnsureWatch alone, outside the lock.
  std::mutex m;
  std::string pending;
  bool watching = false;
};

// Never freed: the event watch may still fire while the process shuts down.
TextQueue& Queue() {
  static auto* q = new TextQueue();
  return *q;
}

// Collects text whether or not a field is focused. SDL ignores what an event watch returns, so the
// event still reaches the normal queue.
int SDLCALL WatchText(void*, SDL_Event* ev) {
  if (ev->type == SDL_TEXTINPUT) {
    std::lock_guard<std::mutex> lock(Queue().m);
    Queue().pending += ev->text.text;
  }
  return 0;
}

void EnsureWatch() {
  TextQueue& q = Queue();
  // Adding the watch twice would double each typed character. If SDL's events are not up yet, the
  // next focus tries again.
  if (q.watching || !SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_AddEventWatch(&WatchText, nullptr);
  q.watching = true;
}

bool IsAsciiAlnum(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Either function may be left empty, since both are tested before they are called.
void InputField::SetKeyboardHook(KeyboardHook hook) { Hook() = std::move(hook); }

// Goes straight to the field without the queue; the text is dropped when no active field has
// focus.
void InputField::FeedText(std::string_view utf8) {
  if (InputField* f = Focused().get(); f && f->isActiveAndEnabled()) f->InsertText(utf8);
}

// Judges a character only against what stands before it, as if typed at the end. Filtering "1-2"
// as an integer gives "12", "1.2.3" as a decimal gives "1.23", and "a..b" as an email address
// gives "a.b".
bool InputField::Accepts(ContentType type, std::u32string_view before, char32_t c) {
  if (c < 0x20 || c == 0x7F) return false;  // control characters never enter a field
  switch (type) {
    case ContentType::Standard:
    case ContentType::Password: return true;
    case ContentType::IntegerNumber:
      if (c >= '0' && c <= '9') return true;
      return c == '-' && before.empty();
    case ContentType::DecimalNumber:
      if (c >= '0' && c <= '9') return true;
      if (c == '-') return before.empty();
      if (c == '.') return before.find(U'.') == std::u32string_view::npos;
      return false;
    case ContentType::Alphanumeric: return IsAsciiAlnum(c);
    case ContentType::EmailAddress: {
      if (IsAsciiAlnum(c)) return true;
      if (c == '@') return before.find(U'@') == std::u32string_view::npos;
      static constexpr std::u32string_view kAllowed = U"!#$%&'*+-/=?^_`{|}~.";
      if (kAllowed.find(c) == std::u32string_view::npos) return false;
      // No two dots in a row and none right after the "@".
      if (c == '.' && !before.empty() && (before.back() == '.' || before.back() == '@')) return false;
      return true;
    }
  }
  return true;
}

// Rebuilds the text one code point at a time. A character the type refuses is skipped and the rest
// goes on, while reaching the limit ends the text.
std::string InputField::Filter(std::string_view text) const {
  std::u32string out;
  for (char32_t c : utf::ToCodePoints(text)) {
    if (!Accepts(content_type_, out, c)) continue;
    std::u32string next = out + c;
    if (limit_ > 0) {
      std::string as_utf8;
      for (char32_t k : next) as_utf8 += utf::FromCodePoint(k);
      // The limit counts UTF-16 units but cuts between code points. With limit 3, "ab" plus an
      // emoji of two units would make 4, so the emoji is left out whole.
      if (static_cast<int>(utf::Utf16Length(as_utf8)) > limit_) break;
    }
    out.swap(next);
  }
  std::string s;
  for (char32_t c : out) s += utf::FromCodePoint(c);
  return s;
}

void InputField::Changed(bool notify) {
  // The label and placeholder are brought up to date before listeners run.
  Refresh();
  if (notify) onValueChanged.Emit(text_);
}

void InputField::setText(std::string_view text) {
  std::string f = Filter(text);
  // Compares the filtered text, so typing "x" after "12" in an integer field changes nothing and
  // sends no signal.
  if (f == text_) return;
  text_ = std::move(f);
  Changed(true);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  text_ = Filter(text);
  Changed(false);
}

void InputField::setContentType(ContentType t) {
  content_type_ = t;
  // The stored text is filtered again under the new type, silently: "a1b2" becomes "12" for
  // integers. Filter builds a new string before text_ is overwritten, so passing text_ itself
  // works.
  SetTextWithoutNotify(text_);
}

void InputField::setCharacterLimit(int limit) {
  limit_ = std::max(0, limit);
  SetTextWithoutNotify(text_);
}

void InputField::setTextComponent(Label* label) {
  label_ = label;
  if (label) label->setRichText(false);  // typed text is shown as typed
  Refresh();
}

Label* InputField::textComponent() const { return label_.get(); }

void InputField::setPlaceholder(Graphic* g) {
  placeholder_ = g;
  Refresh();
}

// A password shows one mask character per code point, not per byte. The caret is added only to the
// label's copy and never enters text_.
void InputField::Refresh() {
  if (Label* l = label_.get()) {
    std::string shown;
    if (content_type_ == ContentType::Password) {
      const std::string star = utf::FromCodePoint(asteriskChar);
      for (std::size_t i = 0, n = utf::ToCodePoints(text_).size(); i < n; ++i) shown += star;
    } else {
      shown = text_;
    }
    if (focused_ && caret_on_) shown += "|";
    l->setText(shown);
  }
  // Follows the text and not the label, so the caret alone does not hide the placeholder.
  if (Graphic* p = placeholder_.get()) p->gameObject()->SetActive(text_.empty());
}

void InputField::ActivateInputField() {
  if (focused_ || readOnly || !IsInteractable()) return;
  // The other field closes first, so its close hook runs before this field's open hook and the
  // keyboard ends up open.
  if (InputField* other = Focused().get(); other && other != this) other->DeactivateInputField();
  focused_ = true;
  caret_on_ = true;
  focus_time_ = Time::unscaledTime();
  Refresh();
  Focused() = this;
  EnsureWatch();
  {
    // Text typed while no field had focus is still in the queue and would otherwise appear in this
    // one.
    std::lock_guard<std::mutex> lock(Queue().m);
    Queue().pending.clear();
  }
  if (Hook().open) {
    KeyboardRequest req{text_, content_type_, limit_, content_type_ == ContentType::Password};
    Hook().open(*this, req);
  }
}

// The flag is cleared before the hook and the signal, so a listener that calls this again returns
// at once and onEndEdit is sent once for each focus.
void InputField::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  caret_on_ = false;
  Refresh();
  if (Focused().get() == this) Focused().reset();
  if (Hook().close) Hook().close(*this);
  onEndEdit.Emit(text_);
}

// Text is added at the end, as there is no caret position, and the whole result is filtered again
// by setText.
void InputField::InsertText(std::string_view utf8) {
  if (readOnly || !focused_) return;
  std::string next = text_;
  next.append(utf8);
  setText(next);
}

// Removes one code point, not one byte; a letter followed by a combining accent therefore takes
// two presses.
void InputField::DeleteBackward() {
  if (readOnly || !focused_ || text_.empty()) return;
  std::u32string cps = utf::ToCodePoints(text_);
  cps.pop_back();
  std::string s;
  for (char32_t c : cps) s += utf::FromCodePoint(c);
  setText(s);
}

void InputField::Submit() {
  if (!focused_) return;
  // Listeners get onSubmit before the onEndEdit that losing focus sends.
  onSubmit.Emit(text_);
  DeactivateInputField();
}

void InputField::SetTextFromKeyboard(std::string_view text) {
  if (readOnly || !focused_) return;
  setText(text);
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button == PointerButton::Left) ActivateInputField();
}

// Selection comes with the press and focus only with the click, so a press released elsewhere
// opens no keyboard.
void InputField::OnSelect() {}

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnEnable() {
  Selectable::OnEnable();
  Refresh();
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  std::string typed;
  {
    std::lock_guard<std::mutex> lock(Queue().m);
    // Only the swap happens under the lock. Inserting runs listeners, and one that focuses another
    // field takes this same mutex.
    typed.swap(Queue().pending);
  }
  if (!typed.empty()) InsertText(typed);
  const float since = Time::unscaledTime() - focus_time_;
  // The caret shows for the first half of each period: at rate 0.85 a period is about 1.18 s, so
  // about 0.59 s on. Unscaled time keeps it blinking when game time is slowed.
  const bool caret = caretBlinkRate <= 0 || std::fmod(since * caretBlinkRate, 1.0f) < 0.5f;
  if (caret != caret_on_) {
    caret_on_ = caret;
    Refresh();
  }
  // Keys act after the frame's typed text, so characters that arrive together with Return are part
  // of what is submitted.
  if (Input::GetKeyDown(KeyCode::Backspace)) DeleteBackward();
  if (Input::GetKeyDown(KeyCode::Return)) Submit();
  if (Input::GetKeyDown(KeyCode::Escape)) DeactivateInputField();
}

}  // namespace orv::ui
