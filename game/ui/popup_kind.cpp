/*
 * Keeps the process-wide registry of popup kinds, which constructors join and destructors leave.
 */
#include "game/ui/popup_kind.h"

#include <algorithm>

#include "engine/platform/log.h"

namespace orv::gameui {
namespace {
// Built on first use: kinds are declared during static initialisation, in any order.
std::vector<const PopupKind*>& List() {
  static std::vector<const PopupKind*> list;
  return list;
}
}  // namespace

PopupKind::PopupKind(std::string id, PopupTraits traits) : id_(std::move(id)), traits_(traits) {
  if (Find(id_)) log::Error("Popups", "the popup kind " + id_ + " is declared twice; the first declaration holds");
  // A duplicate is listed too, but Find scans from the front, so the earlier one wins.
  List().push_back(this);
}

PopupKind::~PopupKind() {
  // The list finishes construction inside the first kind's constructor, so it outlives kinds with
  // static storage.
  auto& list = List();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<const PopupKind*>& PopupKind::Declared() { return List(); }

const PopupKind* PopupKind::Find(std::string_view id) {
  for (const PopupKind* k : List())
    if (k->id() == id) return k;
  return nullptr;
}

}  // namespace orv::gameui
