#ifndef VK7248FP_MEASURETABLE_H
#define VK7248FP_MEASURETABLE_H

#include "vk7248fp_channelMeasure.h"

#include <QString>
#include <QVector>
#include <QWidget>

class QAction;

// The measurements of one channel under the plot's readout: a small table
// whose columns are the edges, period, frequency, pulse widths and duty
// cycle, and whose rows are their mean, least and greatest. The top-left
// cell names the channel and what was measured; "Copy Values" in its
// right-click menu puts the table on the clipboard as text.
//
// One widget paints the whole table: new values repaint it and nothing
// else, where a label per cell would lay the window out anew each time.
class vk7248fp_measureTable : public QWidget
{
    Q_OBJECT

public:
    explicit vk7248fp_measureTable(QWidget *parent);

    // `title` names the channel and the span ("CH19, cursors"), `scope`
    // says it in full for the clipboard; no rows: nothing to measure.
    void setMeasurement(const QString &title, const QString &scope,
                        const QVector<vk7248fp_channelMeasure::Row> &rows);

    QString title() const { return m_title; }
    // The cell of quantity `row` (the rows of vk7248fp_channelMeasure, 0
    // to 6) and statistic `column` (0 mean, 1 min, 2 max).
    QString cell(int row, int column) const;
    // What "Copy Values" copies: the scope, then the rows as tab-separated text.
    QString text() const;
    QAction *copyAction() const { return m_copy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Left edges of the columns, and where the last one ends.
    QVector<int> columns() const;

    QString m_title;
    QString m_scope;
    QVector<vk7248fp_channelMeasure::Row> m_rows;
    QAction *m_copy = nullptr;
};

#endif
