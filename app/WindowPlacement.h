#pragma once

#include <QMargins>
#include <QRect>

// Where the main window lies when it is not maximized, so that all of it,
// its frame with the title bar included, is on the screen.
namespace WindowPlacement
{

// The normal geometry (without the frame) brought into the available area
// of a screen together with the frame: as much of its size as fits, moved
// the least so that it lies wholly inside. An empty one (none stored) fills
// the room. A size stored on a larger screen, or one that grew beyond any
// screen, no longer puts the window's edges and status bar off the screen.
QRect fitted(const QRect &normal, const QMargins &frame, const QRect &available);

} // namespace WindowPlacement
