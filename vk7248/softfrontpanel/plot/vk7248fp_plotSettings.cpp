/*
 * Holds the one shared plot setting and announces its changes.
 */
#include "vk7248fp_plotSettings.h"

vk7248fp_plotSettings *vk7248fp_plotSettings::instance()
{
    static vk7248fp_plotSettings settings;
    return &settings;
}

void vk7248fp_plotSettings::setTimeAxis(bool on)
{
    // An unchanged value emits nothing.
    if (on == m_timeAxis)
        return;
    m_timeAxis = on;
    emit timeAxisChanged(on);
}
