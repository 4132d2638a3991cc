/*
 * Exercises a table that trades object pointers for small integer handles, first on local pools
 * and then on the shared group. A pool needs a successful Init before the other calls work; a
 * failed Alloc gives -1, a failed Free 0 and a failed Get null. Plain ints serve as objects, told
 * apart by their addresses.
 */
#include "engine/handle_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int g_objects[300];

TEST(HandlePool, HandsOutNextFitStartingAtOneAndReusesTheFreedHandleFirst) {
  HandlePool pool;
  ASSERT_EQ(pool.Init(256), 1);
  EXPECT_EQ(pool.Alloc(&g_objects[0]), 1);
  EXPECT_EQ(pool.Alloc(&g_objects[1]), 2);
  EXPECT_EQ(pool.Alloc(&g_objects[2]), 3);
  EXPECT_EQ(pool.Free(1), 1);
  // Freeing 1 brings the search back to it; the next one passes the occupied 2 and 3 and ends at
  // 4.
  EXPECT_EQ(pool.Alloc(&g_objects[3]), 1);
  EXPECT_EQ(pool.Alloc(&g_objects[4]), 4);
  EXPECT_EQ(pool.Get(1), &g_objects[3]);
  EXPECT_EQ(pool.count(), 4u);
}

TEST(HandlePool, HoldsAtMostCapacityMinusOneAndNeverHandsOutZero) {
  HandlePool pool;
  ASSERT_EQ(pool.Init(256), 1);
  std::vector<std::int64_t> handles;
  // Slot 0 of the 256 stays unused, so 255 allocations fill the pool and one more gives -1.
  for (int i = 0; i < 255; ++i) handles.push_back(pool.Alloc(&g_objects[i]));
  EXPECT_EQ(pool.Alloc(&g_objects[255]), -1);
  for (std::int64_t h : handles) {
    EXPECT_GE(h, 1);
    EXPECT_LT(h, 256);
  }
  // After a free near the end the search wraps past the last slot to 1 without using 0.
  EXPECT_EQ(pool.Free(255), 1);
  EXPECT_EQ(pool.Alloc(&g_objects[255]), 255);
}

TEST(HandlePool, RefusesBadInitAndInvalidHandles) {
  HandlePool pool;
  // A refused size leaves the pool open to another Init, while a second Init after a successful
  // one is refused.
  EXPECT_EQ(pool.Init(255), 0);
  EXPECT_EQ(pool.Init(65537), 0);
  EXPECT_EQ(pool.Init(256), 1);
  EXPECT_EQ(pool.Init(256), 0);
  EXPECT_EQ(pool.Alloc(nullptr), -1);
  EXPECT_EQ(pool.Get(0), nullptr);
  EXPECT_EQ(pool.Get(256), nullptr);
  EXPECT_EQ(pool.Get(7), nullptr);
  EXPECT_EQ(pool.Free(0), 0);
  EXPECT_EQ(pool.Free(7), 0);
  EXPECT_EQ(pool.Free(999), 0);

  HandlePool uninitialised;
  EXPECT_EQ(uninitialised.Alloc(&g_objects[0]), -1);
  EXPECT_EQ(uninitialised.Get(1), nullptr);
  EXPECT_EQ(uninitialised.Free(1), 0);
}

TEST(HandlePool, TheModuleGroupKeepsItsPoolsAcrossStartUps) {
  ASSERT_EQ(InitHandlePools(), 1);
  EXPECT_EQ(GetHandlePool(POOL_HTEXTURE).capacity(), 65536u);
  EXPECT_EQ(GetHandlePool(POOL_HSCENE).capacity(), 256u);
  EXPECT_EQ(GetHandlePool(POOL_HXFONT).capacity(), 256u);
  EXPECT_EQ(GetHandlePool(POOL_HSHOW).capacity(), 256u);
  int object = 0;
  std::int64_t handle = GetHandlePool(POOL_HSHOW).Alloc(&object);
  ASSERT_GT(handle, 0);
  // Unlike a second Init on one pool, repeating the group's set-up succeeds and keeps live
  // handles.
  EXPECT_EQ(InitHandlePools(), 1);
  EXPECT_EQ(GetHandlePool(POOL_HSHOW).Get(static_cast<std::uint32_t>(handle)), &object);
  // The shared pool outlives this test and holds the address of a local variable, so the handle is
  // given back.
  GetHandlePool(POOL_HSHOW).Free(static_cast<std::uint32_t>(handle));
}

}  // namespace
