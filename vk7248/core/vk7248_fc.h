#ifndef VK7248_FC_H
#define VK7248_FC_H

#include "vk5927fp_genFC.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class vk7248fp_card;

// The digital I/O card as the common panel code sees it: a thin layer over
// the card's driver. Each session it opens gets its card object
// (vk7248fp_card), through which every later call on that session goes,
// its close and reset too.
class vk7248_fc : public vk5927fp_genFC
{
public:
    explicit vk7248_fc(int32_t code = 0x7248);
    ~vk7248_fc() override;

    bool isSupported(uint16_t code) override;
    QString description() override;
    QString copyright() override;
    QString sfpVersion() override;
    QString driverRevision() override;
    QString errorMessage(int32_t status) override;
    int32_t init(const char *rsrcName, const int16_t *fcNumbers, uint16_t idQuery, uint16_t reset,
                 uint32_t *vi) override;
    int32_t initSave(const char *rsrcName, const int16_t *fcNumbers, int16_t count,
                     uint16_t idQuery, uint16_t reset, uint32_t *vi) override;
    int32_t reinit(uint32_t *vi) override;
    int32_t close(uint32_t vi) override;
    int32_t reset(uint32_t vi) override;

    // The card object of a session this object opened (or of one opened
    // elsewhere, which it then takes on); 0 gives the demo card. Valid for
    // the life of this object; after close() it answers that the session
    // is gone.
    vk7248fp_card *card(uint32_t vi);

    // What initSave remembered, for the reopen.
    QString savedResourceName() const;
    int savedFcCount() const;
    uint16_t savedFcNumber(int index) const;

    static constexpr int rsrcNameSize = 2048;
    static constexpr int fcListSize = 256;

private:
    void opened(uint32_t vi);

    std::mutex m_cardsMutex;
    std::map<uint32_t, std::unique_ptr<vk7248fp_card>> m_cards;
    std::vector<std::unique_ptr<vk7248fp_card>> m_retired;

    char rsrcName[rsrcNameSize] = {};
    uint16_t fcList[fcListSize] = {};
    int fcListCount = 0;
};

#endif
