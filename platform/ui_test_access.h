// For tests only: the Qt objects behind handles, so that tests can send real mouse and key
// events and take screenshots. Application modules must not include this.
#pragma once

class QAction;
class QObject;
class QWidget;

QWidget* UiPanelWidget(int panel);
QObject* UiControlObject(int panel, int control);
QAction* UiMenuAction(int menuBar, int item);
