/*
 * A framed swatch whose fill is the palette's Window colour; onClicked runs on a left-button
 * release inside it.
 */
#include "ui/color_swatch_widget.h"
#include "ui/window_colors_qt.h"

#include <QMouseEvent>

namespace tarnel {

ColorSwatchWidget::ColorSwatchWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    setColor(m_color);
}

void ColorSwatchWidget::setColor(Color color) {
    m_color = color & kColorMask;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(m_color));
    setPalette(palette);
    update();
}

void ColorSwatchWidget::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // A release outside the rect, as after dragging off the swatch, runs nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClicked) onClicked();
}

}  // namespace tarnel
