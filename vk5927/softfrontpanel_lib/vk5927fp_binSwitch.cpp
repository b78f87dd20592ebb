/*
 * Builds a two-position vertical slider beside two stacked labels: the slider fills column 0
 * across both grid rows, and the labels sit in column 1. value and setValue pass straight to the
 * slider, whose valueChanged is re-emitted as the widget's own signal. Each label text change
 * refits the slider's height.
 */
#include "vk5927fp_binSwitch.h"

vk5927fp_binSwitch::vk5927fp_binSwitch(const char *upperText, const char *lowerText, int value)
    : m_layout(this), m_upperLabel(this), m_lowerLabel(this), m_slider(Qt::Vertical, this)
{
    m_layout.setSizeConstraint(QLayout::SetFixedSize);

    m_upperLabel.setObjectName(QStringLiteral("upperLabel"));
    m_upperLabel.setText(QString::fromLatin1(upperText));
    // Sized now so its height() is already valid when fitSliderToLabels reads it, before the
    // layout has run.
    m_upperLabel.adjustSize();
    m_layout.addWidget(&m_upperLabel, 0, 1, Qt::AlignLeft | Qt::AlignTop);

    m_lowerLabel.setObjectName(QStringLiteral("lowerLabel"));
    m_lowerLabel.setText(QString::fromLatin1(lowerText));
    m_lowerLabel.adjustSize();
    m_layout.addWidget(&m_lowerLabel, 1, 1, Qt::AlignLeft | Qt::AlignBottom);

    m_slider.setObjectName(QStringLiteral("slider"));
    // With the default minimum of 0, a maximum of 1 leaves exactly two positions.
    m_slider.setMaximum(1);
    m_slider.setFocusPolicy(Qt::StrongFocus);
    // Set before the connect below, so the starting value does not emit valueChanged.
    m_slider.setValue(value);
    fitSliderToLabels();
    m_layout.addWidget(&m_slider, 0, 0, 2, 1, Qt::AlignRight | Qt::AlignVCenter);

    connect(&m_slider, &QSlider::valueChanged, this, &vk5927fp_binSwitch::valueChanged);
}

int vk5927fp_binSwitch::value() const
{
    return m_slider.value();
}

void vk5927fp_binSwitch::setValue(int value)
{
    m_slider.setValue(value);
}

void vk5927fp_binSwitch::setUpperText(const QString &text)
{
    m_upperLabel.setText(text);
    fitSliderToLabels();
}

void vk5927fp_binSwitch::setLowerText(const QString &text)
{
    m_lowerLabel.setText(text);
    fitSliderToLabels();
}

// The slider spans both label rows, so its end positions sit level with the
// two labels.
void vk5927fp_binSwitch::fitSliderToLabels()
{
    m_slider.setFixedHeight(m_upperLabel.height() + m_lowerLabel.height() +
                            m_layout.verticalSpacing());
}
