// One simulated 48-channel digital I/O card: six 8-bit groups with their
// directions and output latches, a FIFO, and a scan clock.  Time is passed in
// by the caller; the card is not thread-safe (the bench serialises calls).
//
// Scan k of a run (from 0) happens at start + ceil((k+1) / rate), so a run is
// "Armed" until its first scan and "Post-Trig" after it.  Acquired scans are
// taken into the FIFO whenever the card is advanced to a later time, each with
// the line values of its own scan time.
#ifndef SIMBENCH_CARD_H
#define SIMBENCH_CARD_H

#include "BenchDescription.h"
#include "RunStart.h"
#include "Stimulus.h"
#include "visa.h"

#include <array>
#include <cstdint>
#include <vector>

namespace simbench {

class Card
{
public:
    static constexpr size_t kMaxRecordedScans = size_t(1) << 20;

    explicit Card(const CardSpec &spec);

    const CardSpec &spec() const { return m_spec; }
    CardSpec &spec() { return m_spec; }
    ViSession owner() const { return m_owner; }
    void setOwner(ViSession session) { m_owner = session; }

    // All groups input, outputs 0, FIFO empty, state Idle.
    void reset();
    bool isRunning() const;

    void directions(int16_t out[6]) const;
    // The output latches, group 1 first.
    std::array<uint8_t, 6> outputs() const { return m_latch; }
    // Takes the directions and latches a card kept while another process
    // had it open.
    void restore(const std::array<int16_t, 6> &directions, const std::array<uint8_t, 6> &outputs);
    ViStatus setDirections(const int16_t dir[6], int64_t now);
    // group: 1..6
    ViStatus readGroup(int group, int64_t now, int16_t &value);
    ViStatus writeGroup(int group, int value, int64_t now);

    ViStatus startAcquisition(int groups, int clock, double rate, int64_t now);
    ViStatus startGeneration(int mask, int clock, double rate, int32_t scans,
                             const uint16_t *buffer, int64_t now);
    void check(int64_t now, int16_t &state, int16_t &fifoLevel, int32_t &scans);
    ViStatus readScans(int32_t wanted, int32_t &read, uint16_t *buffer, int64_t now);
    // Appends to a generation when the FIFO has room.  Otherwise returns
    // vk7248_ERROR_FIFO_TIMEOUT with the bench time to wait for the room
    // (-1: the room never comes while the run lasts).  Never half-writes.
    ViStatus appendScans(int32_t scans, const uint16_t *buffer, int64_t now, int64_t &waitNs);
    void stop(int64_t now);

    // Brings the run up to bench time `now`.
    void advance(int64_t now);
    // Values an output group drove in the last generation, scan by scan, up
    // to the last advance.
    std::vector<uint8_t> recordedOutput(int group) const;
    const RunStart &lastStart() const { return m_lastStart; }
    void setLastStart(const RunStart &start) { m_lastStart = start; }

private:
    enum class RunKind { None, Acquire, Generate };

    int64_t scanTime(int64_t k) const;
    int64_t scansBy(int64_t t) const;
    uint8_t lineValue(int g, int64_t t, int depth = 0) const;
    double clockRate(int clock, double rate) const;
    ViStatus checkClock(int clock, double rate) const;
    void prepareRun(RunKind kind, int mask, int clock, double rate, int64_t now);
    uint8_t &slot(size_t scan, size_t i) { return m_ring[scan * m_groups.size() + i]; }

    CardSpec m_spec;
    std::array<Stimulus, 6> m_stimulus;
    ViSession m_owner = 0;

    std::array<int16_t, 6> m_direction{};
    std::array<uint8_t, 6> m_latch{};

    RunKind m_kind = RunKind::None;
    int16_t m_state = 1;
    std::vector<int> m_groups; // group indexes 0..5 of the run, ascending
    int m_wordsPerScan = 0;    // one FIFO word per pair of groups in use
    int64_t m_start = 0;
    double m_rate = 0.0; // scans per second; 0 = clock never ticks
    double m_periodNs = 0.0;
    int64_t m_done = 0;          // scans acquired or played
    size_t m_capacity = 0;       // scans the FIFO holds for this run
    std::vector<uint8_t> m_ring; // m_capacity x groups
    size_t m_head = 0;
    size_t m_count = 0;
    std::array<std::vector<uint8_t>, 6> m_record;
    RunStart m_lastStart;
};

} // namespace simbench

#endif
