#ifndef VK7248FP_REPORTQUEUE_H
#define VK7248FP_REPORTQUEUE_H

#include <QObject>
#include <QQueue>
#include <QString>

class vk7248fp_patternRun;

// Shows a run's reports as the panel's boxes, one at a time and in the order
// they came: a report that arrives while a box is open (a run goes on
// meanwhile) waits for that box to be answered instead of opening on top of
// it. Once closed (the user said exit), nothing more is shown.
class vk7248fp_reportQueue : public QObject
{
    Q_OBJECT

public:
    explicit vk7248fp_reportQueue(QObject *parent = nullptr);

    // A driver call's status, as reportDriverStatus() words it.
    void postDriverStatus(int status, const QString &callText);
    // A text for the error box as it stands.
    void postError(const QString &text);
    // Shows what `run` reports: its failing calls, an underrun and a stop
    // the card did not confirm, in the order they came.
    void follow(vk7248fp_patternRun *run);
    void unfollow(vk7248fp_patternRun *run);

    // Drops what waits and shows nothing from now on.
    void close();

    int waiting() const { return m_queue.size(); }

private:
    struct Report {
        int status;
        QString text;
    };
    void showWaiting();

    QQueue<Report> m_queue;
    bool m_showing = false;
    bool m_closed = false;
};

#endif
