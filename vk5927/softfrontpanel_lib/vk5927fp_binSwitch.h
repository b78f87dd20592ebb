#ifndef VK5927FP_BINSWITCH_H
#define VK5927FP_BINSWITCH_H

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QString>
#include <QWidget>

// A two-position vertical switch with a label at each end, standing for an
// output bit: 0 is the lower position, 1 the upper one.
class vk5927fp_binSwitch : public QWidget
{
    Q_OBJECT

public:
    vk5927fp_binSwitch(const char *upperText, const char *lowerText, int value);

    int value() const;
    void setUpperText(const QString &text);
    void setLowerText(const QString &text);

signals:
    void valueChanged(int value);

public slots:
    void setValue(int value);

private:
    void fitSliderToLabels();

    // Declared before the widgets so that it is destroyed after them.
    QGridLayout m_layout;
    QLabel m_upperLabel;
    QLabel m_lowerLabel;
    QSlider m_slider;
};

#endif // VK5927FP_BINSWITCH_H
