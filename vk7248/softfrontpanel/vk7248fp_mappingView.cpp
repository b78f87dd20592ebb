/*
 * Shows and edits how a loaded pattern file maps onto the card's channels. setPattern stores the
 * file and the map, and rebuild recreates one labelled box per file group, then per placed signal.
 * A choice goes through chosen, which gets the new map from vk7248fp_channelMap, refreshes every
 * box through showPlaces because a swap also moves another row, and emits mapChanged only when the
 * map really changed. Row numbers captured in each box's connection stay valid because rebuild
 * replaces all rows together.
 */
#include "vk7248fp_mappingView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace cm = vk7248fp_channelMap;

namespace {

// Card groups; a row's what below this is a group, and signals start at this value.
constexpr int groupRows = 6;
// The most rows sizeHint makes room for before the view scrolls.
constexpr int shownRows = 6;

QString scatteredText()
{
    return QStringLiteral("(scattered)");
}

} // namespace

vk7248fp_mappingView::vk7248fp_mappingView(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsWidget = new QWidget(this);
    m_grid = new QGridLayout(m_rowsWidget);
    m_grid->setColumnStretch(0, 1);
    setWidget(m_rowsWidget);
    setWhatsThis(tr("Shows where each signal of the pattern file goes: the group and channel it "
                    "plays on. Choose another place for a signal, or another group for a group "
                    "of the file, and what played there takes the place it left"));
    setToolTip(whatsThis());
}

// Row height comes from a fresh combo box's hint plus spacing; with hint 24 and spacing 6, three
// rows ask for 90 pixels plus margins and frames, and ten rows still ask for six.
QSize vk7248fp_mappingView::sizeHint() const
{
    // A few rows show without scrolling; more scroll.
    const int rowHeight = QComboBox().sizeHint().height() + m_grid->verticalSpacing();
    const int rows = std::clamp(rowCount(), 1, shownRows);
    return QSize(m_rowsWidget->sizeHint().width() + 2 * frameWidth() + 20,
                 rows * rowHeight + m_grid->contentsMargins().top() +
                     m_grid->contentsMargins().bottom() + 2 * frameWidth());
}

void vk7248fp_mappingView::setPattern(const vk7248fp_loadedPattern &read, const cm::Map &map)
{
    m_read = read;
    // Only a permutation is kept; any other map is replaced by the identity map, so the swaps
    // always start from one.
    m_map = cm::isPermutation(map) ? map : cm::identity();
    rebuild();
}

QComboBox *vk7248fp_mappingView::placeBox(int row) const
{
    // A row out of range gives null, which chosen checks.
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)].box : nullptr;
}

// The label text must match exactly, including the colon rebuild appends, so a group row matches
// only its translated "Group <g> of the file".
int vk7248fp_mappingView::rowOf(const QString &name) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (m_rows[size_t(r)].label->text() == name + QLatin1Char(':'))
            return r;
    return -1;
}

void vk7248fp_mappingView::rebuild()
{
    // Deleting each box also drops its connection, so no lambda keeps an old row number.
    for (const Row &row : m_rows) {
        delete row.label;
        delete row.box;
    }
    m_rows.clear();
    // Groups set in groupMask come first in ascending order, then signals in file order: mask
    // 0b101 with two signals gives whats {0, 2, 6, 7}.
    std::vector<int> whats;
    for (int g = 0; g < groupRows; ++g)
        if ((m_read.groupMask >> g) & 1)
            whats.push_back(g);
    for (size_t s = 0; s < m_read.placedSignals.size(); ++s)
        whats.push_back(groupRows + int(s));

    for (int what : whats) {
        const int r = rowCount();
        auto *box = new QComboBox(m_rowsWidget);
        QString name;
        if (what < groupRows) {
            name = tr("Group %1 of the file").arg(what + 1);
            // Every group row offers all six card groups, each item's data being the group index.
            for (int to = 0; to < groupRows; ++to)
                box->addItem(tr("Group %1").arg(to + 1), to);
            box->setToolTip(tr("Sends the file's group %1, its eight channels in order, to "
                               "another group of the card")
                                .arg(what + 1));
        } else {
            const auto &signal = m_read.placedSignals[size_t(what - groupRows)];
            const int width = int(signal.channels.size());
            name = signal.name;
            // A signal's box offers only the starts startsFor gives for its width; each item's
            // data is the start.
            for (int s : cm::startsFor(width)) {
                QString text = cm::startText(s, width);
                // Only the first letter is raised for display; the item data keeps the start.
                text[0] = text[0].toUpper();
                box->addItem(text, s);
            }
            box->setToolTip(tr("Sends %1 to another place on the card").arg(signal.name));
        }
        auto *label = new QLabel(name + QLatin1Char(':'), m_rowsWidget);
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(box);
        m_grid->addWidget(label, r, 0);
        m_grid->addWidget(box, r, 1);
        // The row is captured by value; the index passed is the box's item index, turned into a
        // place in chosen.
        connect(box, qOverload<int>(&QComboBox::activated), this,
                [this, r](int index) { chosen(r, index); });
        m_rows.push_back({what, label, box});
    }
    // Called once every row exists, so each box selects where its group or signal plays now.
    showPlaces();
    updateGeometry();
}

void vk7248fp_mappingView::showPlaces()
{
    for (const Row &row : m_rows) {
        // A negative place means the group or signal holds no single place under the map.
        const int place =
            row.what < groupRows
                ? cm::groupOf(m_map, row.what)
                : cm::startOf(m_map, m_read.placedSignals[size_t(row.what - groupRows)]);
        // The scattered item carries data -1 and exists only while the place is scattered; once
        // the place is single again it is removed, so it cannot be chosen afterwards.
        const int scattered = row.box->findData(-1);
        if (place >= 0) {
            if (scattered >= 0)
                row.box->removeItem(scattered);
            row.box->setCurrentIndex(row.box->findData(place));
        } else {
            // Bits spread by earlier choices: no single place to show.
            if (scattered < 0)
                row.box->addItem(scatteredText(), -1);
            row.box->setCurrentIndex(row.box->findData(-1));
        }
    }
}

void vk7248fp_mappingView::chosen(int row, int index)
{
    QComboBox *box = placeBox(row);
    if (!box)
        return;
    const int to = box->itemData(index).toInt();
    // Picking the scattered item (data -1) changes nothing.
    if (to < 0)
        return;
    const int what = m_rows[size_t(row)].what;
    // Kept for comparison: choosing the current place leaves the map equal, so nothing is emitted.
    const cm::Map before = m_map;
    if (what < groupRows)
        m_map = cm::sendGroup(m_map, what, to);
    else
        m_map = cm::sendSignal(m_map, m_read.placedSignals[size_t(what - groupRows)], to);
    // Every row is refreshed because the swap also moved whatever played at the target.
    showPlaces();
    if (m_map != before)
        emit mapChanged(m_map);
}
