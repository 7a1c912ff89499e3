#include "engine/core/object.h"

namespace orv {

namespace {
// Deliberately never freed (see detail::handle_slots).
std::vector<detail::HandleSlot>& Slots() {
  static auto* slots = [] {
    auto* s = new std::vector<detail::HandleSlot>(1);
    detail::handle_slots = s->data();
    detail::handle_slot_count = static_cast<std::uint32_t>(s->size());
    return s;
  }();
  return *slots;
}
std::vector<std::uint32_t>& FreeSlots() {
  static auto* free_slots = new std::vector<std::uint32_t>();
  return *free_slots;
}
}  // namespace

Object::Object() {
  auto& slots = Slots();
  auto& free_slots = FreeSlots();
  std::uint32_t index;
  if (!free_slots.empty()) {
    index = free_slots.back();
    free_slots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots.size());
    slots.push_back({});
    detail::handle_slots = slots.data();
    detail::handle_slot_count = static_cast<std::uint32_t>(slots.size());
  }
  slots[index].ptr = this;
  handle_index_ = index;
  handle_gen_ = slots[index].gen;
}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle() {
  // Read through the resolver's view: an object's destructor asks again after the engine released
  // it, and that second call should cost a compare.
  if (handle_index_ == 0 || handle_index_ >= detail::handle_slot_count) return;
  detail::HandleSlot& s = detail::handle_slots[handle_index_];
  if (s.ptr != this || s.gen != handle_gen_) return;  // already released
  s.ptr = nullptr;
  // A slot whose generation would wrap to 0 is retired rather than risk an old Ref matching again.
  if (++s.gen != 0) FreeSlots().push_back(handle_index_);
}

}  // namespace orv
