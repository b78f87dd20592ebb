#ifndef VK7248FP_APP_H
#define VK7248FP_APP_H

#include "vk5927fp_AppFC.h"

class QTabWidget;
class vk5927fp_genFC;

// The digital I/O card's main window: the three tabs on the function-card
// frame.
class vk7248fp_App : public vk5927fp_AppFC
{
    Q_OBJECT

public:
    explicit vk7248fp_App(vk5927fp_genFC *fc);
    ~vk7248fp_App() override;

private:
    QTabWidget *tabWidget;
};

#endif
