// The static class record a control (or the application shell) answers with in place of
// run-time type information.
#pragma once
#include <cstdint>

struct ClassInfo {
  const char* name;
  std::uint32_t size;
  const ClassInfo* base;
};
