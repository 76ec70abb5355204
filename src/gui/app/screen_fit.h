#pragma once
// Windows open inside the part of the screen that windows may use (the taskbar left out): a window
// planned larger than that is shrunk, never below its minimum size, and moved inside.

#include <QRect>

#include <optional>

class QWidget;

namespace korval {

// `available`: absent — the available area of the screen the window is on.
void keep_inside_screen(QWidget* window, std::optional<QRect> available = {});

}  // namespace korval
