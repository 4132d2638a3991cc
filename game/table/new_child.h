// Building a control's children: a new control, created by make and added at (x, y), or
// freed again when either step fails.
#pragma once
#include <new>

#include "ui/gui/gui.h"

template <typename T, typename Make>
T* AddNewChild(GUI* parent, int x, int y, Make make) {
  auto* child = new (std::nothrow) T;
  if (child == nullptr) return nullptr;
  if (!make(child) || !parent->AddChild(child, x, y)) {
    delete child;
    return nullptr;
  }
  return child;
}
