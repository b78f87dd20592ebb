/*
 * Adapts the card's driver to the common panel interface. init opens a session and registers a
 * card object for it. close, reset and every later call reach the driver through card(), which
 * keeps one vk7248fp_card per session number under a mutex. initSave also stores the resource name
 * and the function card list, so that reinit can open the card again from them.
 */
#include "vk7248_fc.h"

#include "vk7248.h"
#include "vk7248fp_card.h"

#include <algorithm>
#include <cstring>

namespace {
// Hardware identification codes this panel drives; read from worker threads
// during discovery, so it never changes.
constexpr uint16_t supportedCodes[] = {0x7070};
} // namespace

vk7248_fc::vk7248_fc(int32_t code)
{
    modelCode = code;
}

vk7248_fc::~vk7248_fc() = default;

bool vk7248_fc::isSupported(uint16_t code)
{
    return std::find(std::begin(supportedCodes), std::end(supportedCodes), code) !=
           std::end(supportedCodes);
}

QString vk7248_fc::description()
{
    return QStringLiteral("48-Channel Digital I/O Function Card");
}

QString vk7248_fc::copyright()
{
    return QStringLiteral("Copyright (C) 2007-2026 Quorvel Instruments. All rights reserved.");
}

QString vk7248_fc::sfpVersion()
{
    return QStringLiteral("4.3.3.12524");
}

QString vk7248_fc::driverRevision()
{
    char revision[vk7248_DRIVER_REVISION_BUFLEN + 1] = {};
    // Session 0 and a null instrument buffer ask for the driver's own revision only.
    vk7248_revision_query(0, revision, nullptr);
    revision[vk7248_DRIVER_REVISION_BUFLEN] = 0; // whatever the driver wrote
    return QString::fromLatin1(revision);
}

QString vk7248_fc::errorMessage(int32_t status)
{
    char message[vk7248_ERROR_MESSAGE_BUFLEN + 1] = {};
    if (vk7248_error_message(0, status, message) != VI_SUCCESS)
        return QString();
    message[vk7248_ERROR_MESSAGE_BUFLEN] = 0;
    return QString::fromLatin1(message);
}

int32_t vk7248_fc::init(const char *rsrcName, const int16_t *fcNumbers, uint16_t idQuery,
                        uint16_t reset, uint32_t *vi)
{
    if (!rsrcName || !fcNumbers || !vi)
        return VI_ERROR_INV_PARAMETER;
    // One function card per session: only the first number reaches the driver.
    const int32_t status =
        vk7248_init(rsrcName, static_cast<ViUInt16>(fcNumbers[0]), idQuery, reset, vi);
    // Warnings are non-negative, so an open that gave a warning also gets its card object; a
    // failure leaves the map as it was.
    if (status >= 0 && *vi)
        opened(*vi);
    return status;
}

int32_t vk7248_fc::initSave(const char *rsrcName, const int16_t *fcNumbers, int16_t count,
                            uint16_t idQuery, uint16_t reset, uint32_t *vi)
{
    if (rsrcName) {
        std::strncpy(this->rsrcName, rsrcName, rsrcNameSize - 1);
        this->rsrcName[rsrcNameSize - 1] = 0;
    } else {
        this->rsrcName[0] = 0;
    }
    // The list holds 256 numbers; a count below 1 leaves nothing to open.
    fcListCount = fcNumbers ? std::clamp<int>(count, 0, fcListSize) : 0;
    for (int i = 0; i < fcListCount; ++i)
        fcList[i] = static_cast<uint16_t>(fcNumbers[i]);
    if (fcListCount < 1)
        return VI_ERROR_INV_PARAMETER;
    return init(rsrcName, fcNumbers, idQuery, reset, vi);
}

int32_t vk7248_fc::reinit(uint32_t *vi)
{
    if (fcListCount < 1 || !vi)
        return VI_ERROR_INV_PARAMETER;
    // Unlike init, which passes the caller's flags, this asks for identification and for a reset
    // of the card.
    const int32_t status = vk7248_init(rsrcName, fcList[0], 1, 1, vi);
    if (status >= 0 && *vi)
        opened(*vi);
    return status;
}

int32_t vk7248_fc::close(uint32_t vi)
{
    // The close goes through the card object, so every holder of its pointer sees the session
    // closed, and a second close gets the invalid-session status.
    return card(vi)->close().status;
}

int32_t vk7248_fc::reset(uint32_t vi)
{
    return card(vi)->reset().status;
}

void vk7248_fc::opened(uint32_t vi)
{
    std::lock_guard<std::mutex> lock(m_cardsMutex);
    std::unique_ptr<vk7248fp_card> &slot = m_cards[vi];
    // A driver may hand out a closed session's number again: the old card
    // object stays valid (and closed) for whoever still holds it.
    if (slot && slot->isClosed())
        m_retired.push_back(std::move(slot));
    // A card that is still open in the slot is kept, so opening a live session again hands out the
    // same object.
    if (!slot)
        slot = std::make_unique<vk7248fp_card>(vi);
}

vk7248fp_card *vk7248_fc::card(uint32_t vi)
{
    if (vi == 0)
        return vk7248fp_card::demo();
    std::lock_guard<std::mutex> lock(m_cardsMutex);
    std::unique_ptr<vk7248fp_card> &slot = m_cards[vi];
    // A number this object never opened still gets a card object, which is kept until this object
    // goes.
    if (!slot)
        slot = std::make_unique<vk7248fp_card>(vi);
    return slot.get();
}

QString vk7248_fc::savedResourceName() const
{
    return QString::fromLatin1(rsrcName);
}

int vk7248_fc::savedFcCount() const
{
    return fcListCount;
}

uint16_t vk7248_fc::savedFcNumber(int index) const
{
    return index >= 0 && index < fcListCount ? fcList[index] : 0;
}
