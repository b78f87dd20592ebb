#ifndef VK5927FP_SPLASHLABEL_H
#define VK5927FP_SPLASHLABEL_H

#include <QPixmap>
#include <QString>

// The start-up picture of a panel: the common background with the model,
// description and copyright drawn on it and the card's picture on top.
class vk5927fp_splashLabel : public QPixmap
{
public:
    vk5927fp_splashLabel(float scale, int margin, int modelCode, bool hexadecimal,
                         QString copyright, QString description);
    virtual ~vk5927fp_splashLabel();
};

#endif
