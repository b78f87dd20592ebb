#ifndef VK7248CLI_SIGNALS_H
#define VK7248CLI_SIGNALS_H

#include <QObject>

class QSocketNotifier;

// Ctrl+C, SIGTERM and SIGHUP (a terminal or ssh session that went away) as
// Qt signals: the handler only notes the signal and writes its number into
// a pipe, and the event loop reads it, so a run can be stopped on the card
// and the session closed before the process ends. Work outside an event
// loop asks received() between its calls. Once the work is tidied up,
// endAsSignalled() ends the process by the same signal, so a calling shell
// sees the interruption as such (status 130, 143 or 129).
//
// SIGPIPE is ignored while this object lives: a write to a pipe without a
// reader fails (EPIPE) instead of ending the process with the card's session
// open; the command then tidies up and the tool ends by SIGPIPE (endBy()).
class vk7248cli_signals : public QObject
{
    Q_OBJECT

public:
    explicit vk7248cli_signals(QObject *parent = nullptr);
    ~vk7248cli_signals() override;

    // The first signal that came, 0 until one did; safe from any thread.
    int received() const;
    [[noreturn]] void endAsSignalled() const;
    // Ends the process by `signalNumber` with its default action, the
    // standard streams flushed: SIGPIPE after a reader went away.
    [[noreturn]] static void endBy(int signalNumber);

signals:
    // Each signal that came, the first and every later one.
    void interrupted(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};

#endif
