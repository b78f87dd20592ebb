#include "vk5927fp_splashLabel.h"
#include "vk7248_fc.h"
#include "vk7248fp_App.h"
#include "vk7248fp_splashDescription.h"
#include "vk7248fp_startOptions.h"

#include <QApplication>
#include <QSplashScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Help and version need no window system, so they work on a terminal
    // without a display; every other start reads its options after the
    // application has taken its own (-platform, -style ...).
    bool infoOnly = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        infoOnly = infoOnly || a == "-h" || a == "--help" || a == "--help-all" || a == "-v" ||
                   a == "--version";
    }
    vk7248fp_startOptions options;
    if (infoOnly) {
        QCoreApplication reader(argc, argv);
        options = vk7248fp_startOptions::parse(QCoreApplication::arguments());
        if (options.outcome == vk7248fp_startOptions::ShowHelp) {
            std::fputs(qPrintable(options.message), stdout);
            return 0;
        }
        if (options.outcome == vk7248fp_startOptions::ShowVersion) {
            std::printf("vk7248fp %s\n", SFP_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    if (!infoOnly)
        options = vk7248fp_startOptions::parse(QCoreApplication::arguments());
    if (options.outcome != vk7248fp_startOptions::Start) {
        std::fprintf(stderr, "vk7248fp: %s\nvk7248fp --help tells the options.\n",
                     qPrintable(options.message));
        return 1;
    }
    vk7248_fc fc(0x7248);

    const vk5927fp_splashLabel splashImage(1.0f, 20, fc.modelCode, true, fc.copyright(),
                                           vk7248fp_splashDescription(fc.description()));
    QSplashScreen splash(splashImage);
    splash.show();
    app.processEvents(); // paint the splash before the window is built

    vk7248fp_App window(&fc, options.demo, options.address, options.fcNumber);
    window.adjustSize();
    window.centerOnScreen();
    window.show();
    splash.finish(&window);

    app.exec();
    return 0;
}
