#ifndef VK5927FP_MESSAGES_H
#define VK5927FP_MESSAGES_H

#include <QRect>
#include <QString>

#include <functional>

class QWidget;

// Inserted in every message-box title; empty unless a panel sets it.
extern QString panelModelText;

// The three report boxes of every panel; their parent is the active window.
// Answering the error box with Yes ends the process at once with status 0.
void showErrorMessage(const QString &message);
void showWarningMessage(const QString &message);
void showInfoMessage(const QString &message);

// Work that must happen even when the user ends the process from the error
// box, such as closing an open card session so that no card is left running a
// pattern with nobody watching. Returns an id for removal.
int vk5927fp_addErrorExitHook(std::function<void()> hook);
void vk5927fp_removeErrorExitHook(int id);

// Centring rule: the window keeps its size and is placed at
// ((W - w) / 2, (H - h) / 2) of the available area, the area's own origin not
// added; integer division truncates toward zero, so an oversized window gets
// a negative position.
QRect vk5927fp_centeredGeometry(const QSize &available, const QSize &window);
void vk5927fp_centerOnScreen(QWidget *window);

#endif
