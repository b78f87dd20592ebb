#include "vk7248fp_measureTable.h"

#include <QAction>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>

namespace {

constexpr int quantities = 7;
// Column headings, in the order of vk7248fp_channelMeasure::rows().
const char *const headings[quantities] = {"Rising",  "Falling", "Period", "Frequency",
                                          "+ Width", "- Width", "Duty"};
const char *const statistics[3] = {"mean", "min", "max"};

} // namespace

vk7248fp_measureTable::vk7248fp_measureTable(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    // As wide as the longest title, so the columns stay where they are.
    m_title->setMinimumWidth(
        m_title->fontMetrics().horizontalAdvance(QStringLiteral("CH48, cursors")));
    grid->addWidget(m_title, 0, 0);
    for (int s = 0; s < 3; ++s)
        grid->addWidget(new QLabel(QLatin1String(statistics[s]), this), s + 1, 0);
    for (int q = 0; q < quantities; ++q) {
        auto *heading = new QLabel(QLatin1String(headings[q]), this);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        grid->addWidget(heading, 0, q + 1);
        for (int s = 0; s < 3; ++s) {
            auto *cell = new QLabel(this);
            cell->setTextFormat(Qt::PlainText);
            grid->addWidget(cell, s + 1, q + 1);
            m_cells[q][s] = cell;
        }
    }
    // Packed to the left, the room to spare after the last column.
    grid->setColumnStretch(quantities + 1, 1);
    setWhatsThis(QStringLiteral(
        "Shows the edges, the period and frequency, the widths of the positive and negative "
        "pulses and the duty cycle of the channel clicked last: between cursor A and cursor B "
        "when both are placed, else over the scans shown. Only whole periods and pulses count."));
    setToolTip(whatsThis());

    m_copy = new QAction(QStringLiteral("Copy Values"), this);
    m_copy->setObjectName(QStringLiteral("copyMeasurementsAction"));
    m_copy->setWhatsThis(
        QStringLiteral("Copies the measurements to the clipboard as tab-separated text"));
    m_copy->setToolTip(m_copy->whatsThis());
    connect(m_copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(text()); });
    addAction(m_copy);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setMeasurement(QString(), QString(), {});
}

void vk7248fp_measureTable::setMeasurement(const QString &title, const QString &scope,
                                           const QVector<vk7248fp_channelMeasure::Row> &rows)
{
    m_title->setText(title.isEmpty() ? QStringLiteral("No channel") : title);
    m_title->setToolTip(scope.isEmpty() ? whatsThis() : scope);
    m_scope = scope;
    m_rows = rows;
    for (int q = 0; q < quantities; ++q) {
        const vk7248fp_channelMeasure::Row row =
            q < rows.size() ? rows[q] : vk7248fp_channelMeasure::Row();
        const QString values[3] = {row.mean, row.min, row.max};
        for (int s = 0; s < 3; ++s)
            m_cells[q][s]->setText(values[s]);
    }
    m_copy->setEnabled(!rows.isEmpty());
}

QString vk7248fp_measureTable::title() const
{
    return m_title->text();
}

QString vk7248fp_measureTable::cell(int row, int column) const
{
    if (row < 0 || row >= quantities || column < 0 || column > 2)
        return QString();
    return m_cells[row][column]->text();
}

QString vk7248fp_measureTable::text() const
{
    if (m_rows.isEmpty())
        return QString();
    return m_scope + QLatin1Char('\n') + vk7248fp_channelMeasure::rowsText(m_rows);
}
