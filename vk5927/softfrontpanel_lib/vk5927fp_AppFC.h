#ifndef VK5927FP_APPFC_H
#define VK5927FP_APPFC_H

#include "vk5927fp_app.h"

#include <cstdint>

class vk5927fp_genFC;

// The panel frame of a function card: connects the card (or chooses demo
// mode) on construction, names carrier and card, builds the About box, resets
// the card on request and closes the session when the window goes.
class vk5927fp_AppFC : public vk5927fp_app
{
    Q_OBJECT

public:
    // With `presetDescriptor` (and its FC number) the card there is opened
    // without asking first (a start-up option).
    vk5927fp_AppFC(vk5927fp_genFC *fc, int multiSelect, bool demoOnly, const char *qwtVersion,
                   bool showKissFft, const QString &presetDescriptor = QString(),
                   int presetFcNumber = 0);
    ~vk5927fp_AppFC() override;

signals:
    // "Reset Device" reset the card (a warning included): whatever the panel
    // shows of the card's state may have changed.
    void deviceReset();

protected:
    void closeEvent(QCloseEvent *event) override;

    uint32_t d_vi = 0;
    int32_t demoMode = 0;
    int32_t fcNumbers[256] = {};
    int32_t fcCount = 0;
    QString descriptor;
    bool isLxi = false;
    vk5927fp_genFC *fc;

private slots:
    void resetDevice();

private:
    int errorExitHook = 0;
};

#endif
