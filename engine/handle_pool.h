// Fixed-size pools that hand out small integer handles for long-lived engine objects.
// Slot 0 is never handed out, so 0 is never a valid handle.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

using HTEXTURE = std::uint32_t;
using HSCENE = std::uint32_t;
using HXFONT = std::uint32_t;
using HSHOW = std::uint32_t;

class HandlePool {
 public:
  HandlePool() = default;
  HandlePool(const HandlePool&) = delete;
  HandlePool& operator=(const HandlePool&) = delete;

  int Init(std::uint32_t capacity);
  // The handle of the slot that received object; -1 for a null object or a full pool.
  std::int64_t Alloc(void* object);
  int Free(std::uint32_t handle);
  void* Get(std::uint32_t handle) const;

  std::uint32_t capacity() const { return capacity_; }
  std::uint32_t count() const { return count_; }

 private:
  std::mutex lock_;
  std::unique_ptr<void*[]> slots_;
  std::uint32_t capacity_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t next_ = 0;
};

enum PoolId { POOL_HTEXTURE, POOL_HSCENE, POOL_HXFONT, POOL_HSHOW, POOL_COUNT };

// The module-wide group of the four pools.
HandlePool& GetHandlePool(PoolId pool);

// Gives a new object a handle in the pool; answers it, or 0 with the object deleted when the
// pool refuses it.
template <class T>
std::uint32_t AdoptIntoPool(PoolId pool, T* object) {
  const std::int64_t handle = GetHandlePool(pool).Alloc(object);
  if (handle < 0) {
    delete object;
    return 0;
  }
  return static_cast<std::uint32_t>(handle);
}

// Frees the handle and deletes the object it held; an unknown handle does nothing.
template <class T>
void DeleteFromPool(PoolId pool, std::uint32_t handle) {
  T* object = static_cast<T*>(GetHandlePool(pool).Get(handle));
  if (object != nullptr && GetHandlePool(pool).Free(handle)) delete object;
}

int InitHandlePools();
