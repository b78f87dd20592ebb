#ifndef PAINTCOUNTER_H
#define PAINTCOUNTER_H

// Counts the paint events a widget receives, for tests that an action
// repaints a widget as often as it should (once, or not at all).

#include <QEvent>
#include <QObject>
#include <QWidget>

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }

    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

#endif
