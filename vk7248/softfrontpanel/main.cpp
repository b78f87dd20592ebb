#include "vk5927fp_splashLabel.h"
#include "vk7248_fc.h"
#include "vk7248fp_App.h"
#include "vk7248fp_splashDescription.h"

#include <QApplication>
#include <QSplashScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    vk7248_fc fc(0x7248);

    const vk5927fp_splashLabel splashImage(1.0f, 20, fc.modelCode, true, fc.copyright(),
                                           vk7248fp_splashDescription(fc.description()));
    QSplashScreen splash(splashImage);
    splash.show();
    app.processEvents(); // paint the splash before the window is built

    vk7248fp_App window(&fc);
    window.adjustSize();
    window.centerOnScreen();
    window.show();
    splash.finish(&window);

    app.exec();
    return 0;
}
