#include "vk5927fp_splashLabel.h"
#include "vk7248_fc.h"
#include "vk7248fp_App.h"
#include "vk7248fp_splashDescription.h"
#include "vk7248fp_startOptions.h"

#include <QApplication>
#include <QSplashScreen>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Help, version and usage errors: answered before the window system is
// asked for, so they work on a terminal without a display.  A write that
// fails is an error with its reason.
int answer(int argc, char *argv[], const QStringList &arguments)
{
    QCoreApplication reader(argc, argv);
    // Only the help text needs an application object.
    const vk7248fp_startOptions options = vk7248fp_startOptions::parse(arguments);
    QByteArray out;
    if (options.outcome == vk7248fp_startOptions::ShowHelp)
        out = options.message.toLocal8Bit();
    else if (options.outcome == vk7248fp_startOptions::ShowVersion)
        out = QByteArrayLiteral("vk7248fp " SFP_VERSION "\n");
    if (options.outcome == vk7248fp_startOptions::UsageError) {
        std::fprintf(stderr, "vk7248fp: %s\nTry 'vk7248fp --help' for more information.\n",
                     qPrintable(options.message));
        return 1;
    }
    errno = 0;
    if (std::fwrite(out.constData(), 1, size_t(out.size()), stdout) != size_t(out.size()) ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "vk7248fp: cannot write to standard output: %s\n",
                     std::strerror(errno ? errno : EIO));
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const vk7248fp_startOptions options = vk7248fp_startOptions::parse(arguments);
    if (options.outcome != vk7248fp_startOptions::Start)
        return answer(argc, argv, arguments);

    QApplication app(argc, argv);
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
