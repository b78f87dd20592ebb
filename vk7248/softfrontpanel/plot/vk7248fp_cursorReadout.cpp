#include "vk7248fp_cursorReadout.h"

#include "vk7248fp_cursorOverlay.h"
#include "vk7248fp_measureMath.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *readoutLabel(QWidget *parent, const QString &help)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // A line as long as its values is cut to the room there is, but it
    // never makes the window wider than the user has it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWhatsThis(help);
    label->setToolTip(label->whatsThis());
    return label;
}

// `text` cut before a value so that it fits `width` with "..." after it.
QString cutToFit(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString more = QStringLiteral(" ...");
    const QVector<int> cuts = vk7248fp_measureMath::readoutCuts(text);
    for (int i = cuts.size() - 1; i >= 0; --i) {
        QString shown = text.left(cuts[i]);
        if (shown.endsWith(QLatin1Char(',')))
            shown.chop(1);
        shown += more;
        if (metrics.horizontalAdvance(shown) <= width)
            return shown;
    }
    // Not even the first value fits: what there is room for.
    return metrics.elidedText(text, Qt::ElideRight, width);
}

} // namespace

vk7248fp_cursorReadout::vk7248fp_cursorReadout(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_rangeRow = new QHBoxLayout;
    m_rangeRow->setSpacing(8);
    m_range = readoutLabel(
        this, QStringLiteral("Shows which scans the plot shows, of how many, and the time they "
                             "take"));
    m_range->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_rangeRow->addWidget(m_range);
    layout->addLayout(m_rangeRow);

    const char *names[] = {"A", "B"};
    for (int c = 0; c < 2; ++c) {
        m_help[size_t(c)] =
            QStringLiteral("Shows the scan, the time and the value of every group at cursor %1")
                .arg(QLatin1String(names[c]));
        m_lines[size_t(c)] = readoutLabel(this, m_help[size_t(c)]);
        // The line wears its cursor's colour, so it is told apart at a glance.
        QPalette palette = m_lines[size_t(c)]->palette();
        palette.setColor(QPalette::WindowText, vk7248fp_cursorOverlay::color(c));
        m_lines[size_t(c)]->setPalette(palette);
    }
    m_help[2] = QStringLiteral(
        "Shows the number of scans, the time and the frequency between cursor A and cursor B");
    m_lines[2] = readoutLabel(this, m_help[2]);
    for (QLabel *line : m_lines)
        layout->addWidget(line);
    setActiveCursor(0);
}

void vk7248fp_cursorReadout::setLines(const QString &cursorA, const QString &cursorB,
                                      const QString &between)
{
    const QString texts[3] = {cursorA, cursorB, between};
    for (int i = 0; i < 3; ++i) {
        if (texts[i] == m_full[size_t(i)] && !m_lines[size_t(i)]->text().isEmpty())
            continue;
        m_full[size_t(i)] = texts[i];
        showLine(i);
    }
}

void vk7248fp_cursorReadout::setRange(const QString &range)
{
    m_range->setText(range);
}

void vk7248fp_cursorReadout::setActiveCursor(int cursor)
{
    for (int c = 0; c < 2; ++c) {
        QLabel *line = m_lines[size_t(c)];
        if (line->font().bold() == (c == cursor))
            continue;
        QFont font = line->font();
        font.setBold(c == cursor);
        line->setFont(font);
        showLine(c);
    }
}

void vk7248fp_cursorReadout::addBesideRange(QWidget *widget, int stretch)
{
    m_rangeRow->addWidget(widget, stretch);
}

QLabel *vk7248fp_cursorReadout::cursorLabel(int cursor) const
{
    return cursor == 0 || cursor == 1 ? m_lines[size_t(cursor)] : nullptr;
}

QString vk7248fp_cursorReadout::fullLine(int line) const
{
    return line >= 0 && line < 3 ? m_full[size_t(line)] : QString();
}

void vk7248fp_cursorReadout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (int i = 0; i < 3; ++i)
        showLine(i);
}

void vk7248fp_cursorReadout::showEvent(QShowEvent *event)
{
    // The resize that comes with showing comes before the readout counts
    // as visible: the lines are cut to their room now.
    QWidget::showEvent(event);
    for (int i = 0; i < 3; ++i)
        showLine(i);
}

void vk7248fp_cursorReadout::showLine(int line)
{
    QLabel *label = m_lines[size_t(line)];
    const QString &full = m_full[size_t(line)];
    // A readout not shown has no width of its own yet: it is cut when it
    // is shown.
    const QString shown =
        isVisible() ? cutToFit(full, label->fontMetrics(), label->contentsRect().width()) : full;
    label->setText(shown);
    // A line cut short has it whole in its tooltip; What's This keeps the help.
    label->setToolTip(shown == full ? m_help[size_t(line)] : full);
}
