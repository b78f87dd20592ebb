#ifndef VK5927FP_FCENTERADDRESSFC_H
#define VK5927FP_FCENTERADDRESSFC_H

#include <QWidget>

class QComboBox;
class vk5927fp_genFC;

// One address row: the carrier's resource descriptor and the card's position.
class vk5927fp_fcEnterAddressFc : public QWidget
{
    Q_OBJECT

public:
    explicit vk5927fp_fcEnterAddressFc(vk5927fp_genFC *fc);
    ~vk5927fp_fcEnterAddressFc() override;

    QComboBox *descriptorBox;
    QComboBox *fcNumberBox;
};

#endif
