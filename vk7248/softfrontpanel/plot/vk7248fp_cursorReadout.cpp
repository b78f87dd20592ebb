#include "vk7248fp_cursorReadout.h"

#include "vk7248fp_cursorOverlay.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *readoutLabel(QWidget *parent, QVBoxLayout *layout, const QString &help)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // A line as long as its values may be clipped, but it never makes the
    // window wider than the user has it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWhatsThis(help);
    label->setToolTip(label->whatsThis());
    layout->addWidget(label);
    return label;
}

} // namespace

vk7248fp_cursorReadout::vk7248fp_cursorReadout(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const char *names[] = {"A", "B"};
    for (int c = 0; c < 2; ++c) {
        m_cursors[size_t(c)] = readoutLabel(
            this, layout,
            QStringLiteral("Shows the scan, the time and the value of every group at cursor %1")
                .arg(QLatin1String(names[c])));
        // The line wears its cursor's colour, so it is told apart at a glance.
        QPalette palette = m_cursors[size_t(c)]->palette();
        palette.setColor(QPalette::WindowText, vk7248fp_cursorOverlay::color(c));
        m_cursors[size_t(c)]->setPalette(palette);
    }
    m_between = readoutLabel(
        this, layout,
        QStringLiteral("Shows the number of scans, the time and the frequency between cursor A "
                       "and cursor B"));
}

void vk7248fp_cursorReadout::setLines(const QString &cursorA, const QString &cursorB,
                                      const QString &between)
{
    m_cursors[0]->setText(cursorA);
    m_cursors[1]->setText(cursorB);
    m_between->setText(between);
}

QLabel *vk7248fp_cursorReadout::cursorLabel(int cursor) const
{
    return cursor == 0 || cursor == 1 ? m_cursors[size_t(cursor)] : nullptr;
}
