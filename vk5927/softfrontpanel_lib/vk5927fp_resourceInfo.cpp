/*
 * Turns one VISA resource into a resourceInfo_t. getResourceInfo opens the resource, attaches its
 * carrier, reads the carrier model, the network address or slot and each occupied card position,
 * and fills the record's parallel cards and fcNumbers lists. The small helpers map raw identifiers
 * to the model codes and texts that are shown. withoutDuplicateCarriers later drops repeated
 * network carriers by their key. Worker threads each run getResourceInfo on a work record of their
 * own.
 */
#include "vk5927fp_resourceInfo.h"

#include "visa.h"
#include "vk5927.h"
#include "vk5927fp_genFC.h"

#include <QSet>

uint16_t cardModelCode(uint16_t raw)
{
    switch (raw) {
    case 0x7070: return 0x7248;
    case 0x9010: return 0x6172;
    case 0xA0D8: return 0x6264;
    case 0xA258: return 0x6265;
    default: break;
    }
    // The mask clears bits 8 and 9, so 0x9098, 0x9198, 0x9298 and 0x9398 all give 0x6395; any
    // other unlisted value is shown as it is.
    if ((raw & 0xFCFF) == 0x9098)
        return 0x6395;
    return raw;
}

uint16_t shownCarrierModel(uint16_t reported)
{
    return reported == 4862 ? 4871 : reported;
}

QString cardModelText(uint16_t modelCode, const QString &suffix)
{
    // Code 0x8532 with suffix "-AB" gives "8532-AB"; a code of 0x1a would give "  1a".
    return QStringLiteral("%1%2").arg(modelCode, 4, 16, QLatin1Char(' ')).arg(suffix);
}

QString modelSuffixFromRegister(uint16_t value)
{
    // Two characters of the register, as the card stores them; a byte that is
    // no character (0) must not cut the text short.
    QString suffix = QStringLiteral("-");
    suffix += QChar(QLatin1Char(char((value >> 8) & 0xFF)));
    suffix += QChar(QLatin1Char(char(value & 0xFF)));
    return suffix;
}

QVector<resourceInfo_t> withoutDuplicateCarriers(const QVector<resourceInfo_t> &records)
{
    QVector<resourceInfo_t> kept;
    QSet<QString> keys;
    // A record with an empty key is always kept; for the keys A, empty, A, only the first two
    // records are kept.
    for (const resourceInfo_t &r : records) {
        if (!r.systemKey.isEmpty()) {
            if (keys.contains(r.systemKey))
                continue;
            keys.insert(r.systemKey);
        }
        kept.append(r);
    }
    return kept;
}

namespace {
QString textAttribute(ViSession session, ViAttr attribute, bool *ok)
{
    // A spare byte keeps the text terminated whatever the library wrote.
    char buffer[VI_FIND_BUFLEN + 1] = {};
    *ok = viGetAttribute(session, attribute, buffer) >= 0;
    buffer[VI_FIND_BUFLEN] = 0;
    // On failure the text is null, and callers test ok rather than the text.
    return *ok ? QString::fromLatin1(buffer) : QString();
}
} // namespace

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Clang reports the sanitizer through __has_feature and GCC through __SANITIZE_THREAD__; either
// one defines the same switch.
#define VK5927FP_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VK5927FP_THREAD_SANITIZER 1
#endif

#ifdef VK5927FP_THREAD_SANITIZER
extern "C" void AnnotateHappensBefore(const char *file, int line, const volatile void *address);
extern "C" void AnnotateHappensAfter(const char *file, int line, const volatile void *address);

void workRecordReleased(const getResourceInfo_params_t &record)
{
    AnnotateHappensBefore(__FILE__, __LINE__, &record);
}

void workRecordAcquired(const getResourceInfo_params_t &record)
{
    AnnotateHappensAfter(__FILE__, __LINE__, &record);
}
#else
void workRecordReleased(const getResourceInfo_params_t &) {}
void workRecordAcquired(const getResourceInfo_params_t &) {}
#endif

void getResourceInfo(getResourceInfo_params_t &params)
{
    workRecordAcquired(params);
    // Every way out hands the record back.
    struct HandBack {
        const getResourceInfo_params_t &record;
        ~HandBack() { workRecordReleased(record); }
    } handBack{params};
    // A record already marked done is left as it is, though it is still acquired and handed back.
    if (params.done)
        return;
    resourceInfo_t &info = params.info;

    ViSession session = 0;
    const QByteArray name = info.descriptor.toLatin1();
    // Returning here, or after a failed attach, leaves the record as it came: no system row and no
    // cards.
    if (viOpen(params.rmSession, name.constData(), 0, 0, &session) < 0)
        return;

    vk5927_carrierContext context = {};
    context.rmSession = params.rmSession;
    if (vk5927_attachCarrier(session, &context) < 0 || !context.handle) {
        viClose(session);
        return;
    }
    const auto *record = static_cast<const vk5927_carrierRecord *>(context.handle);
    const vk5927_interfaceTable *table1 = nullptr;
    // Without a lookup, table1 stays null and no card suffix is read. Only the second call's table
    // is kept.
    if (record->lookup) {
        record->lookup(context.handle, 0, 1);
        table1 = record->lookup(context.handle, 1, 1);
    }
    const vk5927_carrierInfo *block = record->info;
    info.carrierModel = shownCarrierModel(block ? block->carrierModel : 0);
    // The int16_t cast shows any model above 32767 as a negative number.
    const QString carrierModel = QString::number(int16_t(info.carrierModel));

    ViUInt16 interfaceType = 0;
    const bool typeKnown = viGetAttribute(session, VI_ATTR_INTF_TYPE, &interfaceType) >= 0;
    // When the interface cannot be asked, the descriptor says it.
    const bool tcpip =
        typeKnown ? interfaceType == VI_INTF_TCPIP
                  : info.descriptor.startsWith(QLatin1String("TCPIP"), Qt::CaseInsensitive);
    if (tcpip) {
        bool ok = false;
        const QString address = textAttribute(session, VI_ATTR_TCPIP_ADDR, &ok);
        info.systemColumns =
            QStringList{QStringLiteral("%1 - %2 LXI")
                            .arg(ok ? address : QStringLiteral("unknown address"), carrierModel)};
        // An unknown address is no key: such carriers are never merged.
        info.systemKey = ok ? address : QString();
    } else {
        ViInt16 slot = 0;
        const bool ok = viGetAttribute(session, VI_ATTR_SLOT, &slot) >= 0;
        info.systemColumns =
            QStringList{QStringLiteral("Slot %1 - %2 MB")
                            .arg(ok ? QString::number(int16_t(slot)) : QStringLiteral("unknown"),
                                 carrierModel)};
        // Slot carriers get no key, so they are never merged.
        info.systemKey.clear();
    }

    if (block) {
        // The block holds a fixed number of positions, whatever count it claims.
        const uint32_t positions = qMin<uint32_t>(block->positionCount, VK5927_MAX_POSITIONS);
        for (uint32_t p = 1; p <= positions; ++p) {
            const uint16_t raw = block->cardId[p - 1];
            // Positions are numbered from 1. An identifier of 0 is an empty position and adds no
            // row, which keeps cards and fcNumbers the same length.
            if (raw == 0)
                continue;
            const uint16_t model = cardModelCode(raw);
            // Cleared for every card, so one card's suffix cannot carry over to the next.
            info.modelSuffix.clear();
            if (table1 && table1->readRegister && (model == 0x8532 || model == 0x8540)) {
                ViUInt16 value = 0;
                if (table1->readRegister(context.handle, ViInt16(p), VK5927_CARD_ID_REGISTER,
                                         &value) >= 0)
                    info.modelSuffix = modelSuffixFromRegister(value);
            }
            info.cards.append(QStringList{QStringLiteral("FC %1").arg(p),
                                          cardModelText(model, info.modelSuffix)});
            // The support check takes the raw identifier, not the mapped model code; without an
            // fc, every entry is 0.
            info.fcNumbers.append(params.fc && params.fc->isSupported(raw) ? int(p) : 0);
        }
    }

    // The carrier is released before the session it was attached through is closed.
    vk5927_releaseCarrier(&context);
    viClose(session);
}
