// What the image readers share: the size rule for images and the making of their surface.
// Every reader decodes straight into the rows of the surface it hands out.
#pragma once
#include <cstdint>

#include "engine/image/image_formats.h"
#include "engine/surface.h"

// width x height x 4 for an image the engine takes (each side from 1 to kMaxSurfaceSide, at
// most kMaxImagePixels pixels); 0 for any other size.
std::uint32_t ImageBufferSize(std::int64_t width, std::int64_t height);

// A new transparent surface, or null when it cannot be made.
Surface* NewImageSurface(int width, int height);
// A new surface whose every row the caller decodes into before anyone else sees it (the
// columns past the width are transparent), or null when it cannot be made.
Surface* NewDecodeSurface(int width, int height);
