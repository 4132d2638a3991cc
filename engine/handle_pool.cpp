/*
 * Stores object pointers in a fixed table and uses the slot number as the handle. Init must
 * succeed before Alloc can hand anything out; Alloc and Free then update the table, the count and
 * the search position under lock_. The pool does not own the objects: Free only empties the slot.
 */
#include "engine/handle_pool.h"

#include "engine/runtime.h"

int HandlePool::Init(std::uint32_t capacity) {
  std::lock_guard<std::mutex> guard(lock_);
  // A second Init is refused, which is why InitHandlePools skips pools that already have their
  // capacity.
  if (slots_ || capacity < 256 || capacity > 65536) return 0;
  // The trailing parentheses zero the table; a null slot is a free one.
  slots_.reset(new (std::nothrow) void*[capacity]());
  if (!slots_) return 0;
  capacity_ = capacity;
  count_ = 0;
  next_ = 1;
  return 1;
}

std::int64_t HandlePool::Alloc(void* object) {
  std::lock_guard<std::mutex> guard(lock_);
  // Slot 0 stays unused, so a pool of 256 holds at most 255 objects.
  if (object == nullptr || !slots_ || count_ >= capacity_ - 1) return -1;
  // Next fit: a freed handle is the next one examined, then the search walks on, wrapping to 1.
  for (std::uint32_t examined = 0; examined < capacity_; ++examined) {
    std::uint32_t slot = next_;
    next_ = next_ + 1 >= capacity_ ? 1 : next_ + 1;
    if (slot != 0 && slots_[slot] == nullptr) {
      slots_[slot] = object;
      ++count_;
      return slot;
    }
  }
  return -1;
}

int HandlePool::Free(std::uint32_t handle) {
  std::lock_guard<std::mutex> guard(lock_);
  if (handle < 1 || handle >= capacity_ || slots_[handle] == nullptr) return 0;
  // After Free(7), the next Alloc returns 7 again unless another handle is freed in between, so a
  // stale handle can soon name a new object.
  next_ = handle;
  slots_[handle] = nullptr;
  if (count_ > 0) --count_;
  return 1;
}

void* HandlePool::Get(std::uint32_t handle) const {
  // Before Init capacity_ is 0, so every handle is turned away and the missing table is not read.
  if (handle == 0 || handle >= capacity_) return nullptr;
  return slots_[handle];
}

HandlePool& GetHandlePool(PoolId pool) {
  static HandlePool pools[POOL_COUNT];
  return pools[pool];
}

int InitHandlePools() {
  struct PoolSetup {
    PoolId pool;
    std::uint32_t capacity;
    const char* error;
  };
  static constexpr PoolSetup kPools[] = {
      {POOL_HTEXTURE, 65536, "ERROR: POOL_HTEXTURE."},
      {POOL_HSCENE, 256, "ERROR: POOL_HSCENE."},
      {POOL_HXFONT, 256, "ERROR: POOL_HXFONT."},
      {POOL_HSHOW, 256, "ERROR: POOL_HSHOW."},
  };
  // Pools outlive engine shut-down, so a later start-up in the same process finds them ready.
  for (const PoolSetup& p : kPools) {
    HandlePool& pool = GetHandlePool(p.pool);
    if (pool.capacity() == p.capacity) continue;
    if (!pool.Init(p.capacity)) {
      EngineLog(LOG_INFO, "%s", p.error);
      return 0;
    }
  }
  return 1;
}
