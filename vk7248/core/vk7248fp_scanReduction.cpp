/*
 * Builds and queries, for each group place, a pyramid of AND and OR folds over its words, so spans
 * can be summed up and edges found without reading every scan. prepare folds level 0 from the
 * view's words in blocks of firstBlock scans, and each higher level from levelFactor blocks below.
 * It rebuilds only from the block that held the last reduced scan. fold, foldColumns, skipAtLevel
 * and nextChange cover a span with the largest aligned whole blocks that lie inside both the span
 * and the reduced scans, and read the rest word by word. Only the low eight bits of each word
 * count.
 */
#include "vk7248fp_scanReduction.h"

#include <algorithm>

namespace {

using Fold = vk7248fp_scanReduction::Fold;

// The fold's start values 0xFF and 0 are the identities of AND and OR, so adding words in any
// order gives the same result.
void addWord(Fold &fold, uint8_t value)
{
    fold.all &= value;
    fold.any |= value;
}

// Folds `count` words `stride` apart into all and any.
void foldWords(const uint16_t *word, int stride, int64_t count, uint8_t *all, uint8_t *any)
{
    // An empty run gives all 0xFF and any 0; `a` starts at 0xFF, so the AND keeps only a word's
    // low byte, and the casts below drop the OR's high byte.
    unsigned a = 0xFF, o = 0;
    for (int64_t i = 0; i < count; ++i, word += stride) {
        a &= *word;
        o |= *word;
    }
    *all = uint8_t(a);
    *any = uint8_t(o);
}

} // namespace

void vk7248fp_scanReduction::clear()
{
    m_places.clear();
}

// A place never prepared, or out of range, has 0 reduced scans.
int64_t vk7248fp_scanReduction::reducedScans(int place) const
{
    return place >= 0 && size_t(place) < m_places.size() ? m_places[size_t(place)].reduced : 0;
}

void vk7248fp_scanReduction::prepare(const vk7248fp_scanView &view, int place)
{
    if (place < 0 || place >= view.stride)
        return;
    const int64_t scans = view.usableScans();
    if (size_t(place) >= m_places.size())
        m_places.resize(size_t(place) + 1);
    Place &p = m_places[size_t(place)];
    // Nothing to do when the usable scans have not grown past what was reduced.
    if (scans <= p.reduced)
        return;

    // The blocks from the one that held the last reduced scan on are built
    // anew: that one may have been short.
    int64_t size = firstBlock;
    // Example: with 40 scans reduced and 100 usable, from = 2, so blocks 2 to 6 (scans 32 to 99)
    // are folded again, and block 6 holds only 4 scans.
    int64_t from = p.reduced / size; // first block to build, level 0
    const int64_t blocks0 = (scans + size - 1) / size;
    if (p.levels.empty())
        p.levels.emplace_back();
    Level &level0 = p.levels[0];
    level0.all.resize(size_t(blocks0));
    level0.any.resize(size_t(blocks0));
    for (int64_t b = from; b < blocks0; ++b) {
        const int64_t start = b * size;
        foldWords(view.words + start * view.stride + place, view.stride,
                  std::min(size, scans - start), &level0.all[size_t(b)], &level0.any[size_t(b)]);
    }
    // Each further level folds levelFactor blocks of the one below, as long
    // as a level has more than one block.
    for (size_t k = 1;; ++k) {
        const Level &below = p.levels[k - 1];
        const int64_t belowBlocks = int64_t(below.all.size());
        // Levels stop at the first one with a single block. With 100 scans: level 0 has 7 blocks,
        // level 1 has 2 of 64 scans, level 2 has 1 of 256, so three levels are kept.
        if (belowBlocks <= 1) {
            p.levels.resize(k);
            break;
        }
        size *= levelFactor;
        // Block `from` at this level holds the first rebuilt block of the level below, so
        // rebuilding starts there.
        from /= levelFactor;
        const int64_t blocks = (scans + size - 1) / size;
        if (p.levels.size() <= k)
            p.levels.emplace_back();
        Level &level = p.levels[k];
        const Level &lower = p.levels[k - 1]; // the emplace may have moved it
        level.all.resize(size_t(blocks));
        level.any.resize(size_t(blocks));
        for (int64_t b = from; b < blocks; ++b) {
            uint8_t all = 0xFF, any = 0;
            // The last block may take fewer than levelFactor blocks from below.
            const int64_t end = std::min<int64_t>((b + 1) * levelFactor, belowBlocks);
            for (int64_t c = b * levelFactor; c < end; ++c) {
                all &= lower.all[size_t(c)];
                any |= lower.any[size_t(c)];
            }
            level.all[size_t(b)] = all;
            level.any[size_t(b)] = any;
        }
    }
    p.reduced = scans;
}

vk7248fp_scanReduction::Fold vk7248fp_scanReduction::fold(const vk7248fp_scanView &view, int place,
                                                          int64_t first, int64_t count) const
{
    Fold fold;
    const int64_t scans = view.usableScans();
    if (place < 0 || place >= view.stride || count <= 0 || first >= scans)
        return Fold{0xFF, 0, 0, 0};
    first = std::max<int64_t>(first, 0);
    const int64_t end = std::min(first + count, scans);
    if (end <= first)
        return Fold{0xFF, 0, 0, 0};
    const uint16_t *words = view.words + place;
    const int stride = view.stride;
    // first and last come straight from the words, never from the levels.
    fold.first = uint8_t(words[first * stride]);
    fold.last = uint8_t(words[(end - 1) * stride]);

    const Place *p = size_t(place) < m_places.size() ? &m_places[size_t(place)] : nullptr;
    // Whole blocks are used only where every scan of them was reduced.
    const int64_t blockLimit = p ? std::min(end, p->reduced) : 0;
    const size_t levels = p ? p->levels.size() : 0;
    int64_t pos = first;
    while (pos < end) {
        // The largest block that starts here and ends inside the span.
        int64_t size = firstBlock;
        int level = -1;
        // Grows while a next level exists, pos is aligned to its size and the block ends within
        // the limit; the loop ends one factor too large, hence the division below. Example: with
        // 300 scans reduced and three levels, starting at 64 it takes 64-scan blocks at 64, 128
        // and 192. It takes 16-scan blocks at 256 and 272, then reads 288 to 299 word by word.
        while (size_t(level + 1) < levels && pos % size == 0 && pos + size <= blockLimit) {
            ++level;
            size *= levelFactor;
        }
        if (level < 0) {
            // Word by word up to the next block boundary (or the end).
            const int64_t stop = std::min(end, (pos / firstBlock + 1) * firstBlock);
            for (; pos < stop; ++pos)
                addWord(fold, uint8_t(words[pos * stride]));
            continue;
        }
        size /= levelFactor;
        const Level &l = p->levels[size_t(level)];
        // pos is a multiple of size here, so b is the exact block index at this level.
        const size_t b = size_t(pos / size);
        fold.all &= l.all[b];
        fold.any |= l.any[b];
        pos += size;
    }
    return fold;
}

void vk7248fp_scanReduction::foldColumns(const vk7248fp_scanView &view, int place, int64_t first,
                                         int64_t count, int columns, std::vector<Fold> *out) const
{
    out->clear();
    const int64_t scans = view.usableScans();
    first = std::clamp<int64_t>(first, 0, scans);
    count = std::clamp<int64_t>(count, 0, scans - first);
    if (count == 0 || columns < 1)
        return;
    // Example: 10 scans in 4 columns give runs starting 0, 2, 5 and 7 scans after first, of 2, 3,
    // 2 and 3 scans.
    const int64_t runs = std::min<int64_t>(columns, count);
    out->reserve(size_t(runs));
    for (int64_t j = 0; j < runs; ++j) {
        const int64_t a = first + j * count / runs;
        const int64_t b = first + (j + 1) * count / runs;
        out->push_back(fold(view, place, a, b - a));
    }
}

int64_t vk7248fp_scanReduction::skipAtLevel(const vk7248fp_scanView &view, int place, int bit,
                                            int64_t pos, int64_t end, int level) const
{
    if (place < 0 || size_t(place) >= m_places.size() || bit < 0 || bit > 7)
        return pos;
    const Place &p = m_places[size_t(place)];
    // Blocks are trusted only below the smallest of end, the reduced count and the usable scans.
    const int64_t limit = std::min({end, p.reduced, int64_t(view.usableScans())});
    const unsigned mask = 1u << bit;
    const uint8_t want = level ? 0xFF : 0x00; // all == any == want: at `level` throughout
    const int levels = int(p.levels.size());
    const auto atLevel = [&](int k, int64_t size) {
        const Level &l = p.levels[size_t(k)];
        const size_t b = size_t(pos / size);
        // A block is steady for the channel when its bit equals `want` in both the all fold and
        // the any fold.
        return ((l.all[b] ^ want) & mask) == 0 && ((l.any[b] ^ want) & mask) == 0;
    };
    // Steps only from a 16-aligned pos whose whole level-0 block fits and is steady; otherwise pos
    // comes back unchanged.
    while (levels > 0 && pos % firstBlock == 0 && pos + firstBlock <= limit &&
           atLevel(0, firstBlock)) {
        // The smallest block is at the level (a busy channel stops before
        // here): step over the largest one that starts at pos and is.
        int64_t size = firstBlock;
        int largest = 0;
        // Grows to the largest aligned block that fits, then shrinks until one is steady; level 0
        // was already checked, so at worst one firstBlock block is skipped.
        while (largest + 1 < levels && pos % (size * levelFactor) == 0 &&
               pos + size * levelFactor <= limit) {
            ++largest;
            size *= levelFactor;
        }
        while (largest > 0 && !atLevel(largest, size)) {
            --largest;
            size /= levelFactor;
        }
        pos += size;
    }
    return pos;
}

int64_t vk7248fp_scanReduction::nextChange(const vk7248fp_scanView &view, int place, int bit,
                                           int64_t from, int64_t end) const
{
    end = std::min<int64_t>(end, view.usableScans());
    if (place < 0 || place >= view.stride || bit < 0 || bit > 7 || from < 0 || from + 1 >= end)
        return std::max<int64_t>(end, 0);
    const uint16_t *words = view.words + place;
    const int stride = view.stride;
    const unsigned mask = 1u << bit;
    // `level` is the masked bit (0 or mask) and is compared as such word by word; skipAtLevel gets
    // it as 0 or 1.
    const unsigned level = words[from * stride] & mask;
    int64_t pos = from + 1;
    while (pos < end) {
        // The skip passes steady whole blocks, and the word loop then reads up to the next 16-scan
        // boundary, where another skip may start. Example: a bit steady from scan 5 to 999 reads
        // scans 6 to 15 one by one, then skips blocks from 16 on.
        pos = skipAtLevel(view, place, bit, pos, end, level ? 1 : 0);
        // Word by word to the next block boundary.
        const int64_t stop = std::min(end, (pos / firstBlock + 1) * firstBlock);
        for (const uint16_t *word = words + pos * stride; pos < stop; ++pos, word += stride) {
            if ((*word & mask) != level)
                return pos;
        }
    }
    return end;
}

size_t vk7248fp_scanReduction::bytes() const
{
    size_t total = 0;
    // Sums the capacity of every level's all and any vectors, one byte per entry; the vectors' own
    // bookkeeping is not counted.
    for (const Place &p : m_places) {
        for (const Level &l : p.levels)
            total += l.all.capacity() + l.any.capacity();
    }
    return total;
}
