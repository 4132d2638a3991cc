// Events: set across threads, waits that time out, and an event abandoned by the thread that
// took on setting it.
#include "platform/event.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::Event;
using platform::WaitResult;

TEST(Event, AWaitEndsWhenItIsSetElseAtItsTime) {
  Event event;
  EXPECT_EQ(event.Wait(20), WaitResult::kTimedOut);
  std::thread setter([&] {
    event.SetByThisThread();
    event.Set();
  });
  EXPECT_EQ(event.Wait(platform::kInfinite), WaitResult::kSignaled);
  setter.join();
  EXPECT_EQ(event.Wait(0), WaitResult::kSignaled) << "it stays set, and its setter's end changes nothing";
  event.Reset();
  EXPECT_EQ(event.Wait(0), WaitResult::kTimedOut);
}

TEST(Event, AThreadThatEndsWithoutSettingItAbandonsIt) {
  Event event;
  std::thread quitter([&] { event.SetByThisThread(); });
  EXPECT_EQ(event.Wait(platform::kInfinite), WaitResult::kAbandoned);
  quitter.join();
  event.Reset();
  EXPECT_EQ(event.Wait(0), WaitResult::kTimedOut);
}

}  // namespace
