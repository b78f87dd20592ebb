#ifndef VK7248FP_GRPCTRL_H
#define VK7248FP_GRPCTRL_H

#include <QGroupBox>

#include <cstdint>

class QComboBox;
class QPushButton;
class vk5927fp_binSwitch;
class vk5927fp_led;
class vk7248fp_card;

// The strip of one group of eight channels on the Read/Write tab: direction,
// eight input LEDs, eight output switches and a Read/Write button.
class vk7248fp_grpCtrl : public QGroupBox
{
    Q_OBJECT

public:
    // `card` (the demo card in demo mode) must outlive the strip.
    vk7248fp_grpCtrl(int gId, vk7248fp_card *card);
    ~vk7248fp_grpCtrl() override;

    QComboBox *directionBox() const { return dirBox; }
    QPushButton *actionButton() const { return button; }
    vk5927fp_led *inputLed(int k) const { return leds[k]; }
    vk5927fp_binSwitch *outputSwitch(int k) const { return switches[k]; }

    // The status of the last read or write pbClicked() made (0 in demo mode).
    int32_t lastCallStatus() const { return lastStatus; }
    // Shows the direction the card reports (0 input, else output) without
    // calling the card, for when the panel changed it behind the strip.
    void showDirection(int16_t direction);

public slots:
    void pbClicked();
    void dirChanged(int index);

private:
    void showView(bool output);

    QComboBox *dirBox;
    vk5927fp_led *leds[8];
    vk5927fp_binSwitch *switches[8];
    QPushButton *button;
    int32_t gId;
    vk7248fp_card *card;
    int32_t lastStatus = 0;
};

#endif
