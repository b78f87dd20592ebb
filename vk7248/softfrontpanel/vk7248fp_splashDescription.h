#ifndef VK7248FP_SPLASHDESCRIPTION_H
#define VK7248FP_SPLASHDESCRIPTION_H

#include <QString>

// The description the splash screen shows: the card's own, with every " FC"
// written out as " Function Card" (case matters).
QString vk7248fp_splashDescription(QString description);

#endif
