// A stand-in for the network library's socket, for tests and fuzz targets to derive from: it
// is connected, takes every send whole, has nothing to receive and answers the rest as an
// idle connection would, so a stand-in overrides only what it watches or feeds.
#pragma once
#include <cstdint>

#include "platform/net_library/zoz_irur.h"

namespace test_support {

class IdleSocket : public ZozIrurSocket {
 public:
  void Release() override {}
  void SetSink(NetSink*) override {}
  std::int32_t GetState() override { return ZNL_STATE_CONNECTED; }
  std::int32_t GetLastError() override { return 0; }
  std::int32_t GetQueuedBytes() override { return 0; }
  std::int32_t GetAvailableBytes() override { return 0; }
  std::int32_t GetLocalPort() override { return 0; }
  std::int32_t Close() override { return 1; }
  std::int32_t Connect(std::int32_t, const char*) override { return 1; }
  std::int32_t Listen(std::int32_t, const char*) override { return 0; }
  std::int32_t Unused10() override { return -1; }
  std::int32_t Unused11() override { return -1; }
  std::int32_t Unused12() override { return -1; }
  std::int32_t Send(const std::uint8_t*, std::int32_t length, std::int32_t) override { return length; }
  std::int32_t Unused14() override { return -1; }
  std::int32_t Receive(std::uint8_t*, std::int32_t, std::int32_t) override { return -1; }
};

}  // namespace test_support
