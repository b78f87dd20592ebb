#ifndef VK7248FP_MEASURETABLE_H
#define VK7248FP_MEASURETABLE_H

#include "vk7248fp_channelMeasure.h"

#include <QString>
#include <QWidget>

class QAction;
class QGridLayout;
class QLabel;

// The measurements of one channel under the plot's readout: a small table
// whose columns are the edges, period, frequency, pulse widths and duty
// cycle, and whose rows are their mean, least and greatest. The top-left
// cell names the channel and what was measured; "Copy Values" in its
// right-click menu puts the table on the clipboard as text.
class vk7248fp_measureTable : public QWidget
{
    Q_OBJECT

public:
    explicit vk7248fp_measureTable(QWidget *parent);

    // `title` names the channel and the span ("CH19, cursors"), `scope`
    // says it in full for the clipboard; no rows: nothing to measure.
    void setMeasurement(const QString &title, const QString &scope,
                        const QVector<vk7248fp_channelMeasure::Row> &rows);

    QString title() const;
    // The cell of quantity `row` (the rows of vk7248fp_channelMeasure, 0
    // to 6) and statistic `column` (0 mean, 1 min, 2 max).
    QString cell(int row, int column) const;
    // What "Copy Values" copies: the scope, then the rows as tab-separated text.
    QString text() const;
    QAction *copyAction() const { return m_copy; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_cells[7][3] = {};
    QString m_scope;
    QVector<vk7248fp_channelMeasure::Row> m_rows;
    QAction *m_copy = nullptr;
};

#endif
