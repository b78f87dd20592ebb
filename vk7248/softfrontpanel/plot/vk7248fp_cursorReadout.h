#ifndef VK7248FP_CURSORREADOUT_H
#define VK7248FP_CURSORREADOUT_H

#include <QString>
#include <QWidget>

#include <array>

class QHBoxLayout;
class QLabel;

// The readout under a pattern plot, always shown: a line saying which scans
// are shown, one line for each cursor and one for the span between them.
// The plot writes the lines; the readout shows them without letting long
// lines widen the window: a line too long for its room is cut before a
// value (never inside one) and ends in "...", and its tooltip holds it
// whole. The active cursor's line (the one the keys move) is bold.
class vk7248fp_cursorReadout : public QWidget
{
    Q_OBJECT

public:
    explicit vk7248fp_cursorReadout(QWidget *parent);

    void setLines(const QString &cursorA, const QString &cursorB, const QString &between);
    void setRange(const QString &range);
    // 0 for A, 1 for B.
    void setActiveCursor(int cursor);
    // A widget on the range's line, right of it.
    void addBesideRange(QWidget *widget, int stretch);

    // 0 for cursor A, 1 for cursor B.
    QLabel *cursorLabel(int cursor) const;
    QLabel *betweenLabel() const { return m_lines[2]; }
    QLabel *rangeLabel() const { return m_range; }
    // The whole text of a line (0, 1: cursors A, B; 2: between them),
    // whatever the label has room to show.
    QString fullLine(int line) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showLine(int line);

    std::array<QLabel *, 3> m_lines{};
    std::array<QString, 3> m_full;
    std::array<QString, 3> m_help;
    QLabel *m_range = nullptr;
    QHBoxLayout *m_rangeRow = nullptr;
};

#endif
