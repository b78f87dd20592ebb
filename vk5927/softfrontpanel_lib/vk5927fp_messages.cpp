/*
 * Shows the panels' message boxes under a common title and keeps a registry of exit hooks that run
 * only when the user ends the process from the error box. It also centres windows on the primary
 * screen. Hooks live in a map keyed by ids that only grow, so the map's order is the order of
 * registration.
 */
#include "vk5927fp_messages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <map>

QString panelModelText;

namespace {
std::map<int, std::function<void()>> &exitHooks()
{
    static std::map<int, std::function<void()>> hooks;
    return hooks;
}

// With panelModelText "7248" the error box is titled "Kestrion 7248 SFP Error message"; the kind
// text brings its own leading space.
QString boxTitle(const char *kind)
{
    return QStringLiteral("Kestrion ") + panelModelText + QLatin1String(kind);
}

[[noreturn]] void endProcessFromErrorBox()
{
    // Hooks may add or remove hooks; run a copy, newest first.
    const auto hooks = exitHooks();
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (it->second)
            it->second();
    // std::_Exit does not flush C streams, so pending output is written first.
    std::fflush(stdout);
    std::fflush(stderr);
    // At once: no exit question and no ordinary teardown of the windows.
    std::_Exit(0);
}
} // namespace

void showErrorMessage(const QString &message)
{
    const auto answer = QMessageBox::critical(
        QApplication::activeWindow(), boxTitle(" SFP Error message"),
        message + QStringLiteral("\nDo you want to exit?"), QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        endProcessFromErrorBox();
}

void showWarningMessage(const QString &message)
{
    QMessageBox::warning(QApplication::activeWindow(), boxTitle(" SFP Warning message"), message,
                         QMessageBox::Ok);
}

void showInfoMessage(const QString &message)
{
    QMessageBox::information(QApplication::activeWindow(), boxTitle(" SFP Info message"), message,
                             QMessageBox::Ok);
}

int vk5927fp_addErrorExitHook(std::function<void()> hook)
{
    static int nextId = 0;
    // Pre-increment makes the first id 1, and ids are never reused, so removing a stale id cannot
    // drop a newer hook.
    const int id = ++nextId;
    exitHooks()[id] = std::move(hook);
    return id;
}

void vk5927fp_removeErrorExitHook(int id)
{
    exitHooks().erase(id);
}

QRect vk5927fp_centeredGeometry(const QSize &available, const QSize &window)
{
    return QRect((available.width() - window.width()) / 2,
                 (available.height() - window.height()) / 2, window.width(), window.height());
}

void vk5927fp_centerOnScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    window->setGeometry(
        vk5927fp_centeredGeometry(screen->availableGeometry().size(), window->size()));
}
