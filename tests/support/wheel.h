// A wheel turn as the window system delivers it: to the widget under the pointer at the middle of
// a control, passed on to the parents while nobody accepts it.
#pragma once

class QWidget;

void Wheel(QWidget* control, int delta);
