/*
 * Paints one channel's measurements as a grid. The first column holds the title and the row names
 * mean, min and max, then come seven quantity columns under bold headings. setMeasurement() stores
 * title, scope and rows and repaints only when they differ, asking for a new layout only when the
 * size hint changed. columns() derives the column edges from the font, and both sizeHint() and
 * paintEvent() use it. The copy action in the right-click menu puts text() on the clipboard.
 */
#include "vk7248fp_measureTable.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int quantities = 7;
// Column headings, in the order of vk7248fp_channelMeasure::rows(), with
// the widest value each column usually holds, so the columns stay put.
const char *const headings[quantities] = {"Rising",  "Falling", "Period", "Frequency",
                                          "+ Width", "- Width", "Duty"};
const char *const widest[quantities] = {"99999",    "99999",    "999.9 ms", "999.9 kHz",
                                        "999.9 ms", "999.9 ms", "100.0 %"};
const char *const statistics[3] = {"mean", "min", "max"};
constexpr int gap = 12;

QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

vk7248fp_measureTable::vk7248fp_measureTable(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setWhatsThis(QStringLiteral(
        "Shows the edges, the period and frequency, the widths of the positive and negative "
        "pulses and the duty cycle of the channel clicked last: between cursor A and cursor B "
        "when both are placed, else over the scans shown. Only whole periods and pulses count."));
    setToolTip(whatsThis());
    setAccessibleName(QStringLiteral("Measurements"));

    m_copy = new QAction(QStringLiteral("Copy Values"), this);
    m_copy->setObjectName(QStringLiteral("copyMeasurementsAction"));
    m_copy->setWhatsThis(
        QStringLiteral("Copies the measurements to the clipboard as tab-separated text"));
    m_copy->setToolTip(m_copy->whatsThis());
    connect(m_copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(text()); });
    addAction(m_copy);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Starts empty: the title reads "No channel" and copying is disabled.
    setMeasurement(QString(), QString(), {});
}

void vk7248fp_measureTable::setMeasurement(const QString &title, const QString &scope,
                                           const QVector<vk7248fp_channelMeasure::Row> &rows)
{
    const QString shown = title.isEmpty() ? QStringLiteral("No channel") : title;
    // Rows compare by their four strings only, so a repeated measurement with the same title and
    // scope costs no repaint.
    const bool same =
        shown == m_title && scope == m_scope && rows.size() == m_rows.size() &&
        std::equal(rows.begin(), rows.end(), m_rows.begin(), [](const auto &a, const auto &b) {
            return a.name == b.name && a.mean == b.mean && a.min == b.min && a.max == b.max;
        });
    // Copying needs rows; this is set before the early return so it holds on every call.
    m_copy->setEnabled(!rows.isEmpty());
    if (same)
        return;
    // Taken before the new values are stored, to compare with the size they call for.
    const QSize before = sizeHint();
    m_title = shown;
    m_scope = scope;
    m_rows = rows;
    setAccessibleDescription(text());
    // A value wider than its column widens the table; that alone asks
    // for a new layout.
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QString vk7248fp_measureTable::cell(int row, int column) const
{
    // Out of range gives an empty cell; paintEvent() asks for all seven quantities whatever number
    // of rows is held, so missing ones draw blank.
    if (row < 0 || row >= m_rows.size() || column < 0 || column > 2)
        return QString();
    const vk7248fp_channelMeasure::Row &r = m_rows[row];
    return column == 0 ? r.mean : column == 1 ? r.min : r.max;
}

QString vk7248fp_measureTable::text() const
{
    if (m_rows.isEmpty())
        return QString();
    return m_scope + QLatin1Char('\n') + vk7248fp_channelMeasure::rowsText(m_rows);
}

QVector<int> vk7248fp_measureTable::columns() const
{
    const QFontMetrics plain(font());
    const QFontMetrics heading(bold(font()));
    QVector<int> x{0};
    // The first column fits the widest of a sample title, the present title and the word "mean".
    int first = std::max({plain.horizontalAdvance(QStringLiteral("CH48, cursors ...")),
                          plain.horizontalAdvance(m_title),
                          plain.horizontalAdvance(QLatin1String(statistics[0]))});
    x << first + gap;
    for (int q = 0; q < quantities; ++q) {
        int width = std::max(heading.horizontalAdvance(QLatin1String(headings[q])),
                             plain.horizontalAdvance(QLatin1String(widest[q])));
        for (int s = 0; s < 3 && q < m_rows.size(); ++s)
            width = std::max(width, plain.horizontalAdvance(cell(q, s)));
        // A column is as wide as the widest of its heading, its sample value and its cells, plus
        // the gap except after the last. Example: a first column 100 wide gives edges 0 and 112; a
        // Rising column 40 wide then ends at 164.
        x << x.last() + width + (q + 1 < quantities ? gap : 0);
    }
    return x;
}

QSize vk7248fp_measureTable::sizeHint() const
{
    // Four lines: the headings, then mean, min and max.
    return QSize(columns().last(), 4 * fontMetrics().lineSpacing());
}

QSize vk7248fp_measureTable::minimumSizeHint() const
{
    // Narrower than its columns it is cut at the right, never the window.
    return QSize(0, sizeHint().height());
}

void vk7248fp_measureTable::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Column widths come from the font, so a new font calls for a new size.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void vk7248fp_measureTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QVector<int> x = columns();
    const int line = fontMetrics().lineSpacing();
    // Column `column` runs from x[column] to x[column + 1]; row r starts r line spacings down and
    // is one line high, text centred vertically.
    const auto text = [&](int column, int row, const QString &s) {
        painter.drawText(QRect(x[column], row * line, x[column + 1] - x[column], line),
                         Qt::AlignLeft | Qt::AlignVCenter, s);
    };
    text(0, 0, m_title);
    for (int s = 0; s < 3; ++s)
        text(0, s + 1, QLatin1String(statistics[s]));
    // Headings in bold, then back to the plain font for the values.
    painter.setFont(bold(font()));
    for (int q = 0; q < quantities; ++q)
        text(q + 1, 0, QLatin1String(headings[q]));
    painter.setFont(font());
    for (int q = 0; q < quantities; ++q) {
        for (int s = 0; s < 3; ++s)
            text(q + 1, s + 1, cell(q, s));
    }
}
