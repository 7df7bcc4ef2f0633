#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace iplug {

// A growable byte buffer for state and presets. Values are stored little-endian
// (this platform's byte order); every read checks its bounds and returns -1 past the end.
class IByteChunk {
 public:
  template <typename T>
  int Put(const T* value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(value, sizeof(T));
  }

  // Reads a value at startPos; returns the position after it, or -1 when it does not fit.
  template <typename T>
  int Get(T* value, int startPos) const {
    static_assert(std::is_trivially_copyable_v<T>);
    return GetBytes(value, sizeof(T), startPos);
  }

  // Overwrites a value already in the chunk (for sizes known only after the body is written).
  template <typename T>
  bool PutAt(int pos, const T* value) {
    if (pos < 0 || static_cast<size_t>(pos) + sizeof(T) > mBytes.size()) return false;
    std::memcpy(mBytes.data() + pos, value, sizeof(T));
    return true;
  }

  int PutBytes(const void* data, int size) {
    if (size <= 0) return Size();
    // resize + memcpy rather than a range insert, which g++ 12 warns about falsely.
    const size_t old = mBytes.size();
    mBytes.resize(old + static_cast<size_t>(size));
    std::memcpy(mBytes.data() + old, data, static_cast<size_t>(size));
    return Size();
  }

  int GetBytes(void* data, int size, int startPos) const {
    if (startPos < 0 || size < 0) return -1;
    if (static_cast<size_t>(startPos) + static_cast<size_t>(size) > mBytes.size()) return -1;
    if (size > 0) std::memcpy(data, mBytes.data() + startPos, size);
    return startPos + size;
  }

  // A string as int32 length followed by its bytes, without terminator.
  int PutStr(const std::string& s) {
    int32_t n = static_cast<int32_t>(s.size());
    Put(&n);
    return PutBytes(s.data(), n);
  }

  int GetStr(std::string& s, int startPos) const {
    int32_t n = 0;
    int pos = Get(&n, startPos);
    if (pos < 0 || n < 0 || static_cast<size_t>(pos) + static_cast<size_t>(n) > mBytes.size()) return -1;
    s.assign(reinterpret_cast<const char*>(mBytes.data()) + pos, n);
    return pos + n;
  }

  int PutChunk(const IByteChunk& other) { return PutBytes(other.GetData(), other.Size()); }

  void Clear() { mBytes.clear(); }
  void Resize(int n) { mBytes.resize(n > 0 ? n : 0); }
  int Size() const { return static_cast<int>(mBytes.size()); }
  const uint8_t* GetData() const { return mBytes.data(); }
  uint8_t* GetData() { return mBytes.data(); }
  bool IsEqual(const IByteChunk& o) const { return mBytes == o.mBytes; }

 private:
  std::vector<uint8_t> mBytes;
};

}  // namespace iplug
