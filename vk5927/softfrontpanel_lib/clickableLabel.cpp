#include "clickableLabel.h"

#include <QCursor>

clickableLabel::clickableLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setText(QStringLiteral("<u><font color='#22e'>") + text + QStringLiteral("</font></u>"));
    setCursor(Qt::PointingHandCursor);
}

// The release stays here, accepted, so that it does not reach the widgets
// underneath as well.
void clickableLabel::mouseReleaseEvent(QMouseEvent *)
{
    emit clicked();
}
