#pragma once

#include <QWidget>

// Bringing a top-level window to the foreground together with the modal boxes open over it.
namespace ui {

// Shows `window` normally (restored when minimised), raises it and activates it. When a modal
// box or dialog keeps the input from the window (an application-modal one, or one owned through
// its parents by the window), the boxes come forward above the window and the innermost one is
// activated in its place: the window could take no input, and on X11 activating it would take
// the keyboard from its box.
void BringToFront(QWidget* window);

}  // namespace ui
