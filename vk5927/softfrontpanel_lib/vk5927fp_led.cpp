#include "vk5927fp_led.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRectF>

namespace {
// Arc angles are in sixteenths of a degree.
constexpr int fullCircle = 5760;
constexpr int halfCircle = 2880;
} // namespace

vk5927fp_led::vk5927fp_led(const QString &text, const QColor &onColor, const QColor &offColor,
                           QWidget *parent)
    : QWidget(parent), m_onColor(onColor),
      m_offColor(offColor == QColor(Qt::magenta) ? palette().color(QPalette::Window) : offColor),
      m_text(text)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // The text is painted, not a label: name the lamp for screen readers.
    setAccessibleName(text);
}

vk5927fp_led::vk5927fp_led(const QString &text, const char *onColorName, QWidget *parent)
    : QWidget(parent), m_offColor(palette().color(QPalette::Window)), m_text(text)
{
    m_onColor.setNamedColor(QString::fromLatin1(onColorName ? onColorName : "#FF0000"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setAccessibleName(text);
}

// Callers drive these from polling loops that do not return to the event
// loop, so every change is painted at once rather than scheduled.
void vk5927fp_led::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    repaint();
}

void vk5927fp_led::toggleValue()
{
    m_value = m_value == 0 ? 1 : 0;
    repaint();
    emit valueToggled();
}

void vk5927fp_led::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    repaint();
}

void vk5927fp_led::setOnColor(const QColor &color)
{
    m_onColor = color;
    repaint();
}

void vk5927fp_led::setOffColor(const QColor &color)
{
    m_offColor = color;
    repaint();
}

void vk5927fp_led::setSpecialColor(const QColor &color)
{
    m_specialColor = color;
    m_specialColorSet = true;
    repaint();
}

QSize vk5927fp_led::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int h = fm.height();
    return QSize(h + 1 + fm.horizontalAdvance(m_text) + ((h + 1) >> 1), h + 2);
}

void vk5927fp_led::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor background = painter.background().color();
    const QColor lightShade = background.lighter(150);
    const QColor darkShade = background.darker(200);

    QColor fill = m_value != 0 ? m_onColor : m_offColor;
    if (m_value == 2 && m_specialColorSet)
        fill = m_specialColor;

    const int h = fontMetrics().height();
    const int x0 = ((width() - minimumSizeHint().width()) >> 1) + 2;

    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawText(QPoint(x0 + h + (h >> 1), h - 1), m_text);

    // Too small for a readable bevel: a plain disc outlined with the text pen.
    if (h < 10) {
        painter.setBrush(QBrush(fill));
        painter.drawChord(QRectF(x0, 0, h, h), 0, fullCircle);
        return;
    }

    const QRectF outer(x0, 0, h, h);
    const QRectF inner(x0 + 2, 2, h - 4, h - 4);

    // Lit from the upper left: the ring's upper-left half is light, the
    // lower-right half dark.
    painter.setPen(lightShade);
    painter.drawArc(outer, 720, halfCircle);
    painter.drawArc(inner, 720, halfCircle);

    painter.setPen(darkShade);
    painter.drawArc(outer, 3600, halfCircle);
    painter.drawArc(inner, 3600, halfCircle);

    painter.setPen(background);
    painter.drawArc(QRectF(x0 + 1, 1, h - 2, h - 2), 0, fullCircle);

    painter.setPen(fill);
    painter.setBrush(QBrush(fill));
    painter.drawChord(QRectF(x0 + 3, 3, h - 6, h - 6), 0, fullCircle);
}
