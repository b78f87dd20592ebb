#ifndef VK5927FP_LED_H
#define VK5927FP_LED_H

#include <QColor>
#include <QString>
#include <QWidget>

// A round lamp with a text to its right, standing for an input bit or a
// status.  Value 0 is off, any other value on; value 2 may have a colour of
// its own once one has been set.
class vk5927fp_led : public QWidget
{
    Q_OBJECT

public:
    // An off colour of Qt::magenta stands for "the window background", so the
    // lamp shows only its bevel when off.
    vk5927fp_led(const QString &text, const QColor &onColor, const QColor &offColor,
                 QWidget *parent = nullptr);
    // A null colour name means red; the off colour is the window background.
    explicit vk5927fp_led(const QString &text, const char *onColorName = nullptr,
                          QWidget *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    void setText(const QString &text);
    void setOnColor(const QColor &color);
    void setOffColor(const QColor &color);
    void setSpecialColor(const QColor &color);

    QSize minimumSizeHint() const override;

signals:
    void valueToggled();

public slots:
    void toggleValue();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_value = 0;
    QColor m_onColor;
    QColor m_offColor;
    QColor m_specialColor = Qt::black;
    QString m_text;
    bool m_specialColorSet = false;
};

#endif // VK5927FP_LED_H
