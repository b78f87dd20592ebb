#include "vk7248fp_mappingView.h"

#include <QComboBox>
#include <QHeaderView>

namespace cm = vk7248fp_channelMap;

namespace {

constexpr int groupRows = 6;

QString scatteredText()
{
    return QStringLiteral("(scattered)");
}

} // namespace

vk7248fp_mappingView::vk7248fp_mappingView(QWidget *parent) : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({tr("In the file"), tr("Plays on")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWhatsThis(tr("Shows where each signal of the pattern file goes: the group and channel it "
                    "plays on. Choose another place for a signal, or another group for a group "
                    "of the file, and what played there takes the place it left"));
    setToolTip(whatsThis());
}

QSize vk7248fp_mappingView::sizeHint() const
{
    // Six rows show without scrolling; more scroll.
    const int rowHeight = fontMetrics().height() + 12;
    return QSize(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 56,
                 horizontalHeader()->sizeHint().height() + rowHeight * 6 + 2 * frameWidth());
}

void vk7248fp_mappingView::setPattern(const vk7248fp_loadedPattern &read, const cm::Map &map)
{
    m_read = read;
    m_map = cm::isPermutation(map) ? map : cm::identity();
    rebuild();
}

QComboBox *vk7248fp_mappingView::placeBox(int row) const
{
    return qobject_cast<QComboBox *>(cellWidget(row, 1));
}

int vk7248fp_mappingView::rowOf(const QString &name) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 0) && item(r, 0)->text() == name)
            return r;
    return -1;
}

void vk7248fp_mappingView::rebuild()
{
    m_rows.clear();
    for (int g = 0; g < groupRows; ++g)
        if ((m_read.groupMask >> g) & 1)
            m_rows.push_back(g);
    for (size_t s = 0; s < m_read.placedSignals.size(); ++s)
        m_rows.push_back(groupRows + int(s));
    setRowCount(int(m_rows.size()));

    for (int r = 0; r < int(m_rows.size()); ++r) {
        auto *box = new QComboBox(this);
        if (m_rows[size_t(r)] < groupRows) {
            const int g = m_rows[size_t(r)];
            setItem(r, 0, new QTableWidgetItem(tr("Group %1 of the file").arg(g + 1)));
            for (int to = 0; to < groupRows; ++to)
                box->addItem(tr("Group %1").arg(to + 1), to);
            box->setToolTip(tr("Sends the file's group %1, its eight channels in order, to "
                               "another group of the card")
                                .arg(g + 1));
        } else {
            const auto &signal = m_read.placedSignals[size_t(m_rows[size_t(r)] - groupRows)];
            const int width = int(signal.channels.size());
            setItem(r, 0, new QTableWidgetItem(signal.name));
            for (int s : cm::startsFor(width)) {
                QString text = cm::startText(s, width);
                text[0] = text[0].toUpper();
                box->addItem(text, s);
            }
            box->setToolTip(tr("Sends %1 to another place on the card").arg(signal.name));
        }
        connect(box, qOverload<int>(&QComboBox::activated), this,
                [this, r](int index) { chosen(r, index); });
        setCellWidget(r, 1, box);
    }
    showPlaces();
}

void vk7248fp_mappingView::showPlaces()
{
    for (int r = 0; r < int(m_rows.size()); ++r) {
        QComboBox *box = placeBox(r);
        if (!box)
            continue;
        const int what = m_rows[size_t(r)];
        const int place = what < groupRows
                              ? cm::groupOf(m_map, what)
                              : cm::startOf(m_map, m_read.placedSignals[size_t(what - groupRows)]);
        const int scattered = box->findData(-1);
        if (place >= 0) {
            if (scattered >= 0)
                box->removeItem(scattered);
            box->setCurrentIndex(box->findData(place));
        } else {
            // Bits spread by earlier choices: no single place to show.
            if (scattered < 0)
                box->addItem(scatteredText(), -1);
            box->setCurrentIndex(box->findData(-1));
        }
    }
}

void vk7248fp_mappingView::chosen(int row, int index)
{
    QComboBox *box = placeBox(row);
    if (!box || row < 0 || row >= int(m_rows.size()))
        return;
    const int to = box->itemData(index).toInt();
    if (to < 0)
        return;
    const int what = m_rows[size_t(row)];
    const cm::Map before = m_map;
    if (what < groupRows)
        m_map = cm::sendGroup(m_map, what, to);
    else
        m_map = cm::sendSignal(m_map, m_read.placedSignals[size_t(what - groupRows)], to);
    showPlaces();
    if (m_map != before)
        emit mapChanged(m_map);
}
