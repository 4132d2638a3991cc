// Shows kept in POOL_HSHOW and named by handle.
#pragma once
#include "engine/handle_pool.h"

class Show;

// A new show with its player; 0 (with a log line) while shows are not supported or when the
// player cannot be made, and 0 for a full pool.
HSHOW CreateShow();
void DestroyShow(HSHOW show);
// The show, or null for an invalid handle.
Show* GetShow(HSHOW show);
