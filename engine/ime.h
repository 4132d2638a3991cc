// The input method's composition window, placed at the caret of the edit control. The four
// input-method functions are bound all or none, so the program also runs without them.
#pragma once
#include "platform/glyph_font.h"
#include "platform/types.h"

int ImeLoad();
int ImeUnload();
int ImeSetCompositionPos(platform::HWND hwnd, int x, int y, const platform::LOGFONTA* font);

// Where ImeLoad looks the functions up: the platform's input method unless a test says
// otherwise (null restores it).
using ImeProcLookup = void* (*)(const char* name);
void SetImeProcLookup(ImeProcLookup lookup);
