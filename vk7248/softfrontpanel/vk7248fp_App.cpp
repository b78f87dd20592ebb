#include "vk7248fp_App.h"

#include "vk5927fp_About.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <qwt_global.h>

// The connection flow is not in place yet: the panel starts in demo mode.
vk7248fp_App::vk7248fp_App(vk5927fp_genFC *fc)
    : vk5927fp_AppFC(fc, 0, true, QWT_VERSION_STR, false)
{
    auto *mainLayout = new QVBoxLayout;
    setMainLayout(mainLayout);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    mainLayout->addWidget(tabWidget);
    tabWidget->addTab(new QWidget, QStringLiteral("Read/Write"));
    tabWidget->addTab(new QWidget, QStringLiteral("Acquire Pattern"));
    tabWidget->addTab(new QWidget, QStringLiteral("Generate Pattern"));

    aboutBox->addDevice(QStringLiteral("72489481 (DEMO)"), QStringLiteral("1.0.1.0 (DEMO)"),
                        QStringLiteral("7248-AA (DEMO)"));
}

vk7248fp_App::~vk7248fp_App() = default;
