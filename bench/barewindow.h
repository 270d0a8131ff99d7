#pragma once
// The bare window that the program's figures are compared with.
#include <QWidget>

// Client size of the welcome window: 660 x 261 outside, less the frame the
// layout was measured with (8 x 27).
inline constexpr int kBareWindowWidth = 652;
inline constexpr int kBareWindowHeight = 234;

inline void ShapeLikeWelcomeWindow(QWidget& window)
{
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(kBareWindowWidth, kBareWindowHeight);
}
