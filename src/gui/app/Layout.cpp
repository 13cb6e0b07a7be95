/*
 * Turns the desktop work area into the positions of the six result windows. ComputeLayoutValues
 * gives the available width, height and scale factor in twips, FitToClient shrinks them to the
 * frame's real client area, and PlanLayout turns them into pixel rectangles. Each rectangle after
 * the first builds on lengths read back from those already placed.
 */
#include "gui/app/Layout.h"

#include <algorithm>
#include <cmath>

namespace kalmio::gui {

// With a 1920×1040 pixel work area at (0,0) and 15 twips per pixel: width 28800 and height 15600
// give AvailableWidth 28700, AvailableHeight 14530 and factor 28700/12288 ≈ 2.336. An
// AvailableWidth of 0 would give factor 0, so 1.0 is used instead.
LayoutValues ComputeLayoutValues(double left, double top, double width, double height)
{
    LayoutValues v;
    v.AvailableWidth = static_cast<int>(std::lround(width - left - 100));
    v.AvailableHeight = static_cast<int>(std::lround(height - top - 1070));
    v.LayoutFactor = v.AvailableWidth / 12288.0;
    if (v.LayoutFactor == 0) v.LayoutFactor = 1.0;
    return v;
}

LayoutValues FitToClient(LayoutValues v, int width, int height, double twipsPerPixel)
{
    // Only a smaller client shrinks the values. A 1900-pixel client at 15 twips per pixel is 28500
    // twips, below 28700, so the width becomes 28500 and the factor about 2.319.
    if (v.AvailableWidth > width * twipsPerPixel) {
        v.AvailableWidth = static_cast<int>(width * twipsPerPixel);
        v.LayoutFactor = v.AvailableWidth / 12288.0;
        if (v.LayoutFactor == 0) v.LayoutFactor = 1.0;
    }
    if (v.AvailableHeight > height * twipsPerPixel) v.AvailableHeight = static_cast<int>(height * twipsPerPixel);
    return v;
}

LayoutPlan PlanLayout(const LayoutValues& values, double twipsPerPixel)
{
    const double W = values.AvailableWidth;
    const double H = values.AvailableHeight;
    const double f = values.LayoutFactor;
    // Negative lengths can come from a narrow area, so `size` clamps widths and heights at 0.
    // Positions may still be negative.
    auto px = [twipsPerPixel](double twips) { return static_cast<int>(std::lround(twips / twipsPerPixel)); };
    auto size = [&](double twips) { return std::max(0, px(twips)); };

    LayoutPlan p;
    p.Online1 = QRect(px(W / 6), px(H / 3), size(5000), size(3000));
    p.stat1 = QRect(px(W - 2200 * f), 0, size(W / 5.6), size(H / 1.3));
    // The rectangle's size in pixels, times twips per pixel, is the length the platform will
    // apply. The windows below and beside stat1 are laid out against that length, not the
    // unrounded twips.
    const double stat1Height = p.stat1.height() * twipsPerPixel;
    const double stat1Width = p.stat1.width() * twipsPerPixel;
    p.statistic1 = QRect(px(W - 2200 * f), p.stat1.height(), size(W / 5.6), size(H - stat1Height));
    p.frmLine = QRect(0, 0, size(W - stat1Width), size(H / 2));
    p.frmBar = QRect(0, p.frmLine.height(), size(W - stat1Width), size(H / 2));
    // The Writer preview over the data and statistics windows, clear of the charts (which
    // reach a few twips into the data windows' column).
    const int clear = std::max(p.stat1.x(), p.frmLine.x() + p.frmLine.width());
    p.WordForm1 = QRect(clear, p.stat1.y(), std::max(0, p.stat1.x() + p.stat1.width() - clear),
                        p.stat1.height() + p.statistic1.height());
    return p;
}

}  // namespace kalmio::gui
