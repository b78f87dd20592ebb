#ifndef VK7248FP_SCANREDUCTION_H
#define VK7248FP_SCANREDUCTION_H

#include "vk7248fp_scanView.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The min/max reduction of a block of scans, for drawing any span of it at
// any zoom: for each group, levels of blocks of 16, 64, 256, ... scans, each
// block keeping which channels were 1 in every scan of it and which in any.
// A span of scans then folds from a few dozen blocks and words however long
// it is, so a view draws about one column per pixel and a pulse of one scan
// is never lost.
//
// A group is reduced when it is first prepared and only its appended scans
// after that; the reduction reads the view it is given and owns only its
// levels. Folding works on any span at any time: scans not yet reduced (or
// a group never prepared) are read word by word.
class vk7248fp_scanReduction
{
public:
    static constexpr int firstBlock = 16; // scans in a block of the first level
    static constexpr int levelFactor = 4; // blocks of a level in one of the next

    // What a span of scans of one group held.
    struct Fold {
        uint8_t all = 0xFF; // bit c: channel c + 1 was 1 in every scan
        uint8_t any = 0;    // bit c: channel c + 1 was 1 in some scan
        uint8_t first = 0;  // the group's value in the span's first scan
        uint8_t last = 0;   // and in its last
        // The channel took both levels in the span (or the span is empty).
        bool changes(int bit) const { return ((all ^ any) >> bit) & 1; }
    };

    // Forgets every level: the next capture.
    void clear();
    // Reduces group place `place` of `view` up to its usable scans: all of
    // them the first time, the scans appended since later. The view must be
    // the one the reduction was built over (the same words, stride and
    // earlier scans); a place outside the stride is left alone.
    void prepare(const vk7248fp_scanView &view, int place);
    // Scans of `place` reduced so far.
    int64_t reducedScans(int place) const;

    // The fold of scans [first, first + count) of `place`, cut to the view's
    // usable scans; an empty span gives all 0xFF, any 0, first and last 0.
    Fold fold(const vk7248fp_scanView &view, int place, int64_t first, int64_t count) const;
    // Splits [first, first + count) into `columns` runs as even as the
    // scans allow (run j starts at first + j * count / columns) and folds
    // each into `out`. Fewer scans than columns give one run per scan.
    void foldColumns(const vk7248fp_scanView &view, int place, int64_t first, int64_t count,
                     int columns, std::vector<Fold> *out) const;

    // The first scan from `pos` on (at most `end`) that is not inside a
    // whole reduced block with channel `bit` of `place` at `level` (0 or 1)
    // throughout: `pos` itself when the block that starts there is not
    // such a block (or `pos` starts none). What a walk through the scans
    // may step over.
    int64_t skipAtLevel(const vk7248fp_scanView &view, int place, int bit, int64_t pos, int64_t end,
                        int level) const;
    // The first scan after `from` and before `end` whose channel `bit` of
    // `place` differs from scan `from`'s, that is, where the channel's next
    // edge ends; `end` when there is none. Whole blocks at one level are
    // stepped over, so a quiet channel costs about its edges, not its scans.
    int64_t nextChange(const vk7248fp_scanView &view, int place, int bit, int64_t from,
                       int64_t end) const;

    // Memory the levels take.
    size_t bytes() const;

private:
    struct Level {
        std::vector<uint8_t> all;
        std::vector<uint8_t> any;
    };
    struct Place {
        std::vector<Level> levels; // level k: blocks of firstBlock * levelFactor^k scans
        int64_t reduced = 0;
    };

    std::vector<Place> m_places;
};

#endif
