/*
 * Makes a show together with its player, hands it to a handle pool, and finds or deletes it there
 * by handle.
 */
#include "engine/show_handle.h"

#include <new>

#include "engine/flash_module.h"
#include "engine/runtime.h"
#include "engine/show.h"

HSHOW CreateShow() {
  if (!IsShowSupported()) {
    EngineLog(LOG_INFO, "Can't support show!");
    return 0;
  }
  auto* show = new (std::nothrow) Show();
  if (show == nullptr || !show->Init(GetFlashModule())) {
    // Deleting null does nothing, so one branch serves both failures.
    delete show;
    EngineLog(LOG_INFO, "Can't create or init show!");
    return 0;
  }
  return AdoptIntoPool(POOL_HSHOW, show);
}

void DestroyShow(HSHOW show) { DeleteFromPool<Show>(POOL_HSHOW, show); }

Show* GetShow(HSHOW show) { return static_cast<Show*>(GetHandlePool(POOL_HSHOW).Get(show)); }
