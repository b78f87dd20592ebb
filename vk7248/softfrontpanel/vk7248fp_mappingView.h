#ifndef VK7248FP_MAPPINGVIEW_H
#define VK7248FP_MAPPINGVIEW_H

#include "vk7248fp_channelMap.h"
#include "vk7248fp_loadedPattern.h"

#include <QScrollArea>

#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;

// Where a pattern file's signals play on the card, and the user's way to
// send them elsewhere: a row for each group the file fills (its eight
// channels together) and one for each signal, each a label and a box of the
// card groups or places it can go to (the label is the box's buddy, so
// screen readers name the box). A choice swaps what played there into the
// place left (vk7248fp_channelMap), so nothing of the file is lost; the
// view then shows the new places and announces the map.
class vk7248fp_mappingView : public QScrollArea
{
    Q_OBJECT

public:
    explicit vk7248fp_mappingView(QWidget *parent);

    // The file as its reader placed it, and where the user sends it.
    void setPattern(const vk7248fp_loadedPattern &read, const vk7248fp_channelMap::Map &map);
    const vk7248fp_channelMap::Map &map() const { return m_map; }

    int rowCount() const { return int(m_rows.size()); }
    // The box of row `row`: the file's groups first, then its signals.
    QComboBox *placeBox(int row) const;
    // The row of signal `name`, or of "Group <g> of the file"; -1 if none.
    int rowOf(const QString &name) const;

    QSize sizeHint() const override;

signals:
    void mapChanged(const vk7248fp_channelMap::Map &map);

private:
    void rebuild();
    // Each box shows where its group or signal plays now.
    void showPlaces();
    void chosen(int row, int index);

    vk7248fp_loadedPattern m_read;
    vk7248fp_channelMap::Map m_map = vk7248fp_channelMap::identity();
    QWidget *m_rowsWidget = nullptr;
    QGridLayout *m_grid = nullptr;
    struct Row {
        int what; // a group of the file (0 to 5), or a signal (6 + its index)
        QLabel *label;
        QComboBox *box;
    };
    std::vector<Row> m_rows;
};

#endif
