// Placement of the child windows from the desktop work area.
// Lengths are twips (1/1440 inch) as the layout table gives them; the platform applies
// whole pixels, and a length read back from a window is the one it applied.
#pragma once

#include <QRect>

namespace kalmio::gui {

struct LayoutValues {
    // Wider than the 16 bits of old: a work area beyond 32767 twips (about 2200 pixels
    // at 96 dpi) must not overflow.
    int AvailableWidth = 0;
    int AvailableHeight = 0;
    double LayoutFactor = 1.0;
};

// Work area in twips.
LayoutValues ComputeLayoutValues(double left, double top, double width, double height);

// The values shrunk to a client area of `width` × `height` pixels where it is smaller
// than the work area: the windows then share the client area the frame really has.
LayoutValues FitToClient(LayoutValues values, int width, int height, double twipsPerPixel);

// Window rectangles in pixels, placed in the table's order with read-back values.
struct LayoutPlan {
    QRect Online1, stat1, statistic1, frmLine, frmBar, WordForm1;
};

LayoutPlan PlanLayout(const LayoutValues& values, double twipsPerPixel);

}  // namespace kalmio::gui
