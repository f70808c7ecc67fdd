#pragma once
// Fixed pool of source slots shared by the backends. Handles carry a generation so a handle kept
// after destroy_source() cannot reach the slot's next owner.

#include <cassert>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace hf::audio_detail {

template <typename Slot>
class SourceTable {
 public:
  explicit SourceTable(uint32_t capacity) : entries_(capacity) {
    assert(capacity > 0 && capacity < 0xFFFFu);
    free_.reserve(capacity);
    for (uint32_t i = capacity; i-- > 0;) free_.push_back(i);
  }

  /// Invalid id when full.
  SourceId create() {
    if (free_.empty()) return {};
    const uint32_t index = free_.back();
    free_.pop_back();
    Entry& e = entries_[index];
    e.live = true;
    e.slot = Slot{};
    return make_id(index, e.generation);
  }

  bool destroy(SourceId id) {
    Entry* e = lookup(id);
    if (e == nullptr) return false;
    e->live = false;
    e->slot = Slot{};
    // Generation 0 would let an id collide with "no source", so it is skipped on wrap-around.
    e->generation = static_cast<uint16_t>(e->generation == 0xFFFFu ? 1 : e->generation + 1);
    free_.push_back(index_of(id));
    return true;
  }

  Slot* find(SourceId id) {
    Entry* e = lookup(id);
    return e ? &e->slot : nullptr;
  }
  const Slot* find(SourceId id) const { return const_cast<SourceTable*>(this)->find(id); }

  template <typename Fn>
  void for_each(Fn&& fn) {
    for (uint32_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].live) fn(make_id(i, entries_[i].generation), entries_[i].slot);
    }
  }
  template <typename Fn>
  void for_each(Fn&& fn) const {
    for (uint32_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].live) fn(make_id(i, entries_[i].generation), entries_[i].slot);
    }
  }

 private:
  struct Entry {
    Slot slot{};
    uint16_t generation = 1;
    bool live = false;
  };

  static SourceId make_id(uint32_t index, uint16_t generation) {
    return SourceId{(static_cast<uint32_t>(generation) << 16) | index};
  }
  static uint32_t index_of(SourceId id) { return id.value & 0xFFFFu; }

  Entry* lookup(SourceId id) {
    if (!id.valid()) return nullptr;
    const uint32_t index = index_of(id);
    if (index >= entries_.size()) return nullptr;
    Entry& e = entries_[index];
    if (!e.live || e.generation != (id.value >> 16)) return nullptr;
    return &e;
  }

  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
};

}  // namespace hf::audio_detail
