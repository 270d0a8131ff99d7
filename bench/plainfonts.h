#pragma once
// The layouts give pixel font sizes and text colours as dynamic properties,
// which Qt's form loader and uic's code only store: a plain Qt program
// applies them itself.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QVariant>
#include <QWidget>

inline void ApplyFontProperties(QWidget& widget)
{
    const QVariant pixelSize = widget.property("fontPixelSize");
    if (pixelSize.isValid()) {
        QFont font = widget.font();
        font.setPixelSize(pixelSize.toInt());
        widget.setFont(font);
    }
    const QVariant color = widget.property("fontColor");
    if (color.isValid()) {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::WindowText, color.value<QColor>());
        palette.setColor(QPalette::ButtonText, color.value<QColor>());
        widget.setPalette(palette);
    }
}

// The same for a window and everything in it.
inline void ApplyFontPropertiesToAll(QWidget& window)
{
    ApplyFontProperties(window);
    for (QWidget* child : window.findChildren<QWidget*>())
        ApplyFontProperties(*child);
}
