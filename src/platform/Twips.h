#pragma once
// Window sizes and positions are stored and computed in twips, as the
// forms were laid out: 15 twips a pixel at 96 dpi.
namespace pellory::twips {

inline constexpr int kPerPixel = 15;

inline constexpr int fromPixels(int pixels) { return pixels * kPerPixel; }

// Rounds to the nearest pixel, halves away from zero.
inline constexpr int toPixels(double twips)
{
    const double px = twips / kPerPixel;
    return static_cast<int>(px < 0 ? px - 0.5 : px + 0.5);
}

} // namespace pellory::twips
