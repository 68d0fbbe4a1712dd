#pragma once
// Declared window geometry is in dialog units; the renderer shows one unit as
// kPixelsPerUnit pixels in both directions (a 300 x 200 window is 600 x 400 pixels).
namespace vok::qt {

inline constexpr int kPixelsPerUnit = 2;

constexpr int toPixels(int units) { return units * kPixelsPerUnit; }
// Pixels back into whole dialog units (rounded down, also left of or above the origin).
constexpr int toUnits(int pixels) {
  return pixels >= 0 ? pixels / kPixelsPerUnit : -((-pixels + kPixelsPerUnit - 1) / kPixelsPerUnit);
}

}  // namespace vok::qt
