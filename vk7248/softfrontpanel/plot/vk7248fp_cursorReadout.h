#ifndef VK7248FP_CURSORREADOUT_H
#define VK7248FP_CURSORREADOUT_H

#include <QWidget>

#include <array>

class QLabel;

// The readout row under a pattern plot, always shown: one line for each
// cursor and one for the span between them. The plot writes the lines; the
// row only shows them, without letting long lines widen the window.
class vk7248fp_cursorReadout : public QWidget
{
    Q_OBJECT

public:
    explicit vk7248fp_cursorReadout(QWidget *parent);

    void setLines(const QString &cursorA, const QString &cursorB, const QString &between);

    // 0 for cursor A, 1 for cursor B.
    QLabel *cursorLabel(int cursor) const;
    QLabel *betweenLabel() const { return m_between; }

private:
    std::array<QLabel *, 2> m_cursors{};
    QLabel *m_between = nullptr;
};

#endif
