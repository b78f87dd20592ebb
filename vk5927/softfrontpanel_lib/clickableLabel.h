#ifndef CLICKABLELABEL_H
#define CLICKABLELABEL_H

#include <QLabel>
#include <QString>

// A label styled as a link: underlined, blue, with the pointing-hand cursor.
// A release of any mouse button on it counts as a click.
class clickableLabel : public QLabel
{
    Q_OBJECT

public:
    explicit clickableLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

#endif // CLICKABLELABEL_H
