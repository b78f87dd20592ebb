#ifndef MODALANSWERER_H
#define MODALANSWERER_H

// Answers the modal boxes and dialogs a test provokes: each time one becomes
// the active modal widget, its title and text are recorded and the planned
// answer is given. No sleeping: a zero-interval timer looks once per event
// loop pass, which modal loops keep running.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>

#include <functional>

class ModalAnswerer : public QObject
{
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
    };

    // An answer is the text of the button to click ("&Yes" style mnemonics are
    // ignored), or a function given the dialog.
    using Action = std::function<void(QDialog *)>;

    ModalAnswerer()
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { poll(); });
        timer.start();
    }

    void answer(const QString &buttonText)
    {
        actions.append([buttonText](QDialog *dialog) {
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
                if (b->text().remove(QLatin1Char('&')) == buttonText && b->isVisible()) {
                    b->click();
                    return;
                }
            }
            dialog->reject();
        });
    }
    void act(Action action) { actions.append(std::move(action)); }

    QList<Seen> seen;
    int pending() const { return actions.size(); }

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            last = nullptr; // the same dialog may be shown again later
            return;
        }
        // Progress dialogs close by themselves when their work is done.
        if (dialog == last || !dialog->isVisible() || qobject_cast<QProgressDialog *>(dialog))
            return;
        last = dialog;
        Seen s;
        s.title = dialog->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            s.text = box->text();
            s.icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                s.buttons << b->text().remove(QLatin1Char('&'));
        }
        seen.append(s);
        if (actions.isEmpty()) {
            dialog->reject(); // unplanned box: never hang a test
            return;
        }
        Action action = actions.takeFirst();
        // Answer from a fresh event-loop pass so the box is fully shown.
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard, action] {
            if (guard)
                action(guard);
        });
    }

    QTimer timer;
    QPointer<QDialog> last;
    QList<Action> actions;
};

#endif
