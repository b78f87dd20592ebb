#ifndef FAKECARD_H
#define FAKECARD_H

// A card object for the common library's tests: fixed identity texts, an open
// that answers what the test plans and records what it was given, and counts
// of closes and resets.

#include "vk5927fp_genFC.h"

#include <QList>
#include <QStringList>

class FakeCard : public vk5927fp_genFC
{
public:
    explicit FakeCard(int code = 0x7248) { modelCode = code; }

    bool isSupported(uint16_t code) override { return code == 0x7070; }
    QString description() override
    {
        return QStringLiteral("48-Channel Digital I/O Function Card");
    }
    QString copyright() override { return QStringLiteral("Copyright line"); }
    QString sfpVersion() override { return QStringLiteral("4.3.3.12524"); }
    QString driverRevision() override { return QStringLiteral("9.8.7"); }
    QString errorMessage(int32_t) override { return errorText; }
    int32_t init(const char *rsrc, const int16_t *fc, uint16_t idQuery, uint16_t reset,
                 uint32_t *vi) override
    {
        opened << QString::fromLatin1(rsrc);
        openedFc << fc[0];
        flags << (idQuery == 1 && reset == 1);
        const int32_t status = statuses.isEmpty() ? 0 : statuses.takeFirst();
        if (status == 0)
            *vi = 42;
        return status;
    }
    int32_t initSave(const char *, const int16_t *, int16_t, uint16_t, uint16_t,
                     uint32_t *) override
    {
        return -1;
    }
    int32_t reinit(uint32_t *) override { return -1; }
    int32_t close(uint32_t) override
    {
        ++closes;
        return 0;
    }
    int32_t reset(uint32_t) override
    {
        ++resets;
        return 0;
    }

    QList<int32_t> statuses; // what the next opens return; 0 when empty
    QString errorText = QStringLiteral("card says no");
    QStringList opened;
    QList<int> openedFc;
    QList<bool> flags; // idQuery and reset both 1
    int closes = 0;
    int resets = 0;
};

#endif
