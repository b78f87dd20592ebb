#ifndef VK7248FP_CARD_H
#define VK7248FP_CARD_H

#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

// One open card, or the demo card: every driver call made on the card's
// session goes through this object, one at a time (a call waits for the one
// in progress, whichever thread made it), so two threads never meet inside
// the driver on one session. It owns the rules the panel and the tool share
// about the card: the directions' read-modify-write, the FIFO size with
// "unknown" as an answer of its own, the identity texts, and demo mode,
// where no card is open: reads give pseudo-random values, writes and runs do
// nothing, and the identity is the demo's.
//
// Each call answers with its status and the call as the user reads it in a
// report; the caller decides how to report it. Nothing here shows a box.
class vk7248fp_card
{
public:
    // What a call returned, with the call text its report names.
    struct Result {
        int32_t status = 0;
        const char *call = "";
        bool ok() const { return status >= 0; }
    };

    // The rows the About box shows of the card.
    struct Identity {
        QString serialNumber;
        QString revision;
        QString deviceModel;
    };

    // What a read-modify-write of the directions did: the read, and the
    // write when one was made.
    struct DirectionChange {
        Result read;
        std::optional<Result> write;
        // The six directions as written, or as read when nothing was written.
        int16_t directions[6] = {};
    };

    // A session the driver opened; 0 is the demo card.
    explicit vk7248fp_card(uint32_t vi);
    vk7248fp_card(const vk7248fp_card &) = delete;
    vk7248fp_card &operator=(const vk7248fp_card &) = delete;

    // The one demo card of the process; widgets given no card use it.
    static vk7248fp_card *demo();
    // `card`, or the demo card when there is none.
    static vk7248fp_card *orDemo(vk7248fp_card *card) { return card ? card : demo(); }

    bool isDemo() const { return m_vi == 0; }
    // After close() every call answers that the session is gone.
    bool isClosed() const;

    // Identity. The serial number's read is reported by the caller
    // (`serialRead`); the revision's is not. The demo card answers with its
    // fixed texts and makes no call.
    Identity identity(Result *serialRead);
    Result readSerialNo(uint32_t *serial, QString *subtype);
    // The card's and the driver's revision texts (either may be null).
    Result revision(QString *instrument, QString *driver);
    // The FIFO size in words, or nothing when the card does not say: the
    // call failed, or gave 0 or less. The demo card has 16384 words.
    Result fifoSize(std::optional<int> *words);

    // Directions, 0 input and 1 output.
    Result getDirections(int16_t directions[6]);
    Result setDirections(const int16_t directions[6]);
    // The groups of `groupMask` to `direction`, the others as the card
    // reports them. After a failed read nothing is written: the other
    // groups' directions are not known, and writing guesses back could turn
    // a group someone drives around. With `onlyWhenChanged` nothing is
    // written either when the groups already have that direction. The demo
    // card makes no call.
    DirectionChange setGroupsDirection(int groupMask, int16_t direction, bool onlyWhenChanged);

    // One group, gId 0 to 5. The demo card reads rand() and writes nothing.
    Result readGroup(int gId, int16_t *value);
    Result writeGroup(int gId, int16_t value);

    // Pattern runs; the demo card runs none (its answers are errors, and the
    // callers never ask).
    Result startAcquisition(int groupMask, int clockSource, double scanRate);
    Result startGeneration(int groupMask, int clockSource, double scanRate, int32_t scans,
                           const uint16_t *words);
    // The state query; its call text follows which answers are asked for
    // (the FIFO level, the scan count).
    Result checkRun(int16_t *state, int16_t *fifoLevel, int32_t *scans);
    Result readScans(int32_t wanted, int32_t *delivered, uint16_t *words);
    Result writeScans(int32_t scans, const uint16_t *words);
    Result stopRun();

    Result reset();
    // Closes the session; the object stays, answering that it is gone.
    Result close();

    // Demo acquisitions: `count` words of rand(), as a card's scans.
    void demoScans(uint16_t *words, int count);

private:
    Result closedResult(const char *call) const;

    const uint32_t m_vi;
    mutable std::mutex m_mutex;
    bool m_closed = false;
};

#endif
