/*
 * Turns SIGINT, SIGTERM and SIGHUP into Qt signals by a self-pipe. The handler keeps the first
 * signal number in an atomic for received() and writes the number as one byte into a pipe. A
 * socket notifier watches the read end of that pipe, so readPipe() emits interrupted() from the
 * event loop. endBy() ends the process by raising a signal again with its default action.
 */
#include "vk7248cli_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {
int pipeEnds[2] = {-1, -1};
std::atomic<int> firstSignal{0};
constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void onSignal(int number)
{
    int none = 0;
    // The exchange succeeds only while the value is still 0, so a later signal never replaces the
    // first one.
    firstSignal.compare_exchange_strong(none, number);
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing else is safe in a handler; a full pipe already holds a signal.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
}
} // namespace

vk7248cli_signals::vk7248cli_signals(QObject *parent) : QObject(parent)
{
    // Without a pipe no handler is installed, so the signals keep their default action.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &vk7248cli_signals::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : handled)
        sigaction(number, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

vk7248cli_signals::~vk7248cli_signals()
{
    for (int number : handled)
        std::signal(number, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
}

int vk7248cli_signals::received() const
{
    return firstSignal.load();
}

void vk7248cli_signals::readPipe()
{
    unsigned char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1)
        emit interrupted(byte);
}

void vk7248cli_signals::endAsSignalled() const
{
    endBy(received() ? received() : SIGINT);
}

void vk7248cli_signals::endBy(int signalNumber)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signalNumber, SIG_DFL);
    // A signal blocked in this thread would wait: let it through.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signalNumber);
    // Reached only if the raised signal did not end the process.
    std::_Exit(128 + signalNumber);
}
