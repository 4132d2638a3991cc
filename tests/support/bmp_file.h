// A minimal BMP file of one colour, for tests that need an image file.
#pragma once
#include <cstdint>
#include <string>

namespace test_support {

// A bottom-up 24-bit BMP, width x height, every pixel (r, g, b).
std::string SolidBmp(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace test_support
