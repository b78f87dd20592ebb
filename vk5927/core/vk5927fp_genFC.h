#ifndef VK5927FP_GENFC_H
#define VK5927FP_GENFC_H

#include <QString>

#include <cstdint>

// What the common panel code knows of a function card: identity texts,
// opening and closing sessions, reset and status texts. Each card program
// supplies one implementation.
class vk5927fp_genFC
{
public:
    virtual ~vk5927fp_genFC() {}

    virtual bool isSupported(uint16_t code) = 0;
    virtual QString description() = 0;
    virtual QString copyright() = 0;
    virtual QString sfpVersion() = 0;
    virtual QString driverRevision() = 0;
    virtual QString errorMessage(int32_t status) = 0;
    virtual int32_t init(const char *rsrcName, const int16_t *fcNumbers, uint16_t idQuery,
                         uint16_t reset, uint32_t *vi) = 0;
    virtual int32_t initSave(const char *rsrcName, const int16_t *fcNumbers, int16_t count,
                             uint16_t idQuery, uint16_t reset, uint32_t *vi) = 0;
    virtual int32_t reinit(uint32_t *vi) = 0;
    virtual int32_t close(uint32_t vi) = 0;
    virtual int32_t reset(uint32_t vi) = 0;

    int32_t modelCode = 0;
};

#endif
