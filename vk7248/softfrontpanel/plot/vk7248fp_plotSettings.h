#ifndef VK7248FP_PLOTSETTINGS_H
#define VK7248FP_PLOTSETTINGS_H

#include <QObject>

// What the pattern plots share while the panel runs: whether their axes
// show time or scan numbers. The choice made on one plot holds for both
// and for later captures; like the folder of the file dialogs it is not
// kept after the panel closes.
class vk7248fp_plotSettings : public QObject
{
    Q_OBJECT

public:
    static vk7248fp_plotSettings *instance();

    bool timeAxis() const { return m_timeAxis; }
    void setTimeAxis(bool on);

signals:
    void timeAxisChanged(bool on);

private:
    vk7248fp_plotSettings() = default;

    bool m_timeAxis = false;
};

#endif
