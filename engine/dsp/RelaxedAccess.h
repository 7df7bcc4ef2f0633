#pragma once
// Tear-free access to plain record fields that another thread reads or writes.
// The records stay plain structs (fixed arrays, copyable state); only the fields
// shared across threads go through these helpers, with relaxed ordering: the
// engine needs each value whole, never an ordering between different fields.
#include <atomic>
#include <type_traits>

namespace varnolt {

template <typename T>
inline T LoadRelaxed(const T& field) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <typename T>
inline void StoreRelaxed(T& field, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

}  // namespace varnolt
