#ifndef VK5927FP_RESOURCEINFO_H
#define VK5927FP_RESOURCEINFO_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

class vk5927fp_genFC;

// What discovery learns of one VISA resource.
struct resourceInfo_t {
    QString descriptor;
    QStringList systemColumns; // the system row; empty unless a carrier answered
    uint16_t carrierModel = 0; // after the model substitution
    QString modelSuffix;       // working value while a card row is built
    QList<QStringList> cards;  // per occupied position: label, model text
    QList<int> fcNumbers;      // parallel to cards: position if wanted, else 0
    QString systemKey;         // IP address of a network carrier, else empty
};

// The work record of the parallel query.
struct getResourceInfo_params_t {
    vk5927fp_genFC *fc = nullptr;
    uint32_t rmSession = 0;
    resourceInfo_t info;
    uint8_t done = 0;
};

// Queries one resource: opens it, attaches its carrier and reads the cards.
// Runs on worker threads; writes only its own record.
void getResourceInfo(getResourceInfo_params_t &params);

// Qt's thread pool passes each work record to its worker, and the finished
// record back, under locks that ThreadSanitizer cannot see (Qt is not built
// with it). These state that order for it where the record changes hands:
// released by the side that wrote it, acquired by the side that reads it.
// They do nothing in any other build.
void workRecordReleased(const getResourceInfo_params_t &record);
void workRecordAcquired(const getResourceInfo_params_t &record);

// The model code shown for a raw card identifier.
uint16_t cardModelCode(uint16_t rawIdentifier);
// Carrier model 4862 is shown as 4871.
uint16_t shownCarrierModel(uint16_t reported);
// "%1%2": lower-case hexadecimal, blank-padded to 4, then the suffix.
QString cardModelText(uint16_t modelCode, const QString &suffix);
// The suffix of register 252: "-", high byte, low byte.
QString modelSuffixFromRegister(uint16_t value);
// Keeps the first record of each non-empty system key, in order.
QVector<resourceInfo_t> withoutDuplicateCarriers(const QVector<resourceInfo_t> &records);

#endif
