#ifndef VK7248CLI_SIGNALS_H
#define VK7248CLI_SIGNALS_H

#include <QObject>

class QSocketNotifier;

// Ctrl+C and SIGTERM as Qt signals: the handler only writes the signal's
// number into a pipe, and the event loop reads it, so a run can be stopped
// on the card and the session closed before the process ends. Once the
// work is tidied up, endAsSignalled() ends the process by the same signal,
// so a calling shell sees the interruption as such.
class vk7248cli_signals : public QObject
{
    Q_OBJECT

public:
    explicit vk7248cli_signals(QObject *parent = nullptr);
    ~vk7248cli_signals() override;

    // 0 until a signal came.
    int received() const { return m_received; }
    [[noreturn]] void endAsSignalled() const;

signals:
    void interrupted(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    int m_received = 0;
};

#endif
