#ifndef VK5927FP_ICONS_H
#define VK5927FP_ICONS_H

#include <QPixmap>

// The XPM pictures every panel of the family shares.
namespace vk5927fp_icons {
QPixmap windowIcon();  // 16 x 16: the window and connection-dialog icon
QPixmap play();        // 12 x 12
QPixmap fastForward(); // 12 x 12
QPixmap stop();        // 12 x 12
QPixmap whatsThis();   // 20 x 17
} // namespace vk5927fp_icons

#endif
