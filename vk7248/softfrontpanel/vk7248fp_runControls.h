#ifndef VK7248FP_RUNCONTROLS_H
#define VK7248FP_RUNCONTROLS_H

#include <QGroupBox>

class QLabel;
class QPushButton;

// The row under a pattern tab's plot: "&Setup...", the start/stop button,
// the live scan count and the run state, with the tab's own texts.
class vk7248fp_runControls : public QGroupBox
{
    Q_OBJECT

public:
    struct Texts {
        QString setupHelp;
        QString runText;
        QString runHelp;
        QString countCaption;
        QString countHelp;
        QString stateCaption;
        QString stateHelp;
    };

    vk7248fp_runControls(const Texts &texts, QWidget *parent);

    QPushButton *setupButton() const { return setupPb; }
    QPushButton *runButton() const { return runPb; }
    QLabel *countLabel() const { return count; }
    QLabel *stateLabel() const { return state; }

private:
    QPushButton *setupPb;
    QPushButton *runPb;
    QLabel *count;
    QLabel *state;
};

#endif
