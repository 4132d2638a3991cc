// Textures: surfaces read from image files, kept in POOL_HTEXTURE and named by handle.
#pragma once
#include <cstdint>

#include "engine/handle_pool.h"

// size 0: nameOrData is a file name read through LoadFileData; otherwise it points to size
// bytes of image data that stay the caller's. The format is chosen by the leading bytes
// (engine format, PNG, JPEG, BMP, uncompressed true-colour TGA). 0 when the data cannot be
// read or the pool is full; nothing is logged.
HTEXTURE CreateTexture(const void* nameOrData, std::uint32_t size);
void DestroyTexture(HTEXTURE texture);
// which != 0: the width; which 0: the stride (pixels per buffer row). 0 for an invalid handle.
int GetTextureWidth(HTEXTURE texture, int which);
int GetTextureHeight(HTEXTURE texture);
