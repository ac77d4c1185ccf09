/*
 * Hands out table slots to objects and takes them back, reusing the index freed last; raising the
 * generation on release is what makes old ids stop matching.
 */
#include "Platform/Engine/Object.h"

namespace Engine {

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
  // Slot 0 exists from the start, so the first index handed out is 1.
  static std::vector<Slot> slots(1);
  return slots;
}

std::vector<uint32_t>& ObjectTable::FreeList() {
  static std::vector<uint32_t> freeList;
  return freeList;
}

ObjectId ObjectTable::Register(Object* object) {
  auto& slots = Slots();
  auto& freeList = FreeList();
  uint32_t index;
  if (!freeList.empty()) {
    index = freeList.back();
    freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[index].Ptr = object;
  return {index, slots[index].Generation};
}

void ObjectTable::Unregister(ObjectId id) {
  auto& slots = Slots();
  if (id.Index == 0 || id.Index >= slots.size() || slots[id.Index].Generation != id.Generation) return;
  Slot& s = slots[id.Index];
  s.Ptr = nullptr;
  // Generation 0 is skipped so that a default id never matches.
  if (++s.Generation == 0) s.Generation = 1;
  FreeList().push_back(id.Index);
}

size_t ObjectTable::LiveCount() {
  // Slot 0 is not counted: 5 slots with 1 free make 3 live objects.
  return Slots().size() - 1 - FreeList().size();
}

}  // namespace Engine
