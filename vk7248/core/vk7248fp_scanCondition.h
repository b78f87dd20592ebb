#ifndef VK7248FP_SCANCONDITION_H
#define VK7248FP_SCANCONDITION_H

#include "vk7248fp_scanView.h"

#include <QString>

#include <array>
#include <cstdint>

// A condition on the groups' values in one scan, as an engineer types it:
// "G1=0x3F" (group 1 is 0x3F), "G1=0x30/0xF0" (its upper four channels are
// 0011), "G2_CH3=1" (channel 3 of group 2 is 1), several such terms and'ed,
// apart by blanks, commas, "&", "&&" or "and". Values are hex (0x3F),
// binary (0b0011) or decimal, at most 255. The panel's search, the
// software trigger and the tool all read conditions through here.
class vk7248fp_scanCondition
{
public:
    // Parses `text`; false with a one-line message naming the term that is
    // wrong and what is wrong with it (the condition is then unchanged).
    bool parse(const QString &text, QString *error);

    bool isEmpty() const { return m_groups == 0; }
    // Bit g: the condition looks at group g + 1.
    int groupMask() const { return m_groups; }
    // What group g (0 to 5) must hold in the channels of its mask.
    uint8_t value(int group) const { return m_value[size_t(group)]; }
    uint8_t mask(int group) const { return m_mask[size_t(group)]; }

    // The condition as this class writes it: "G1=0x30/0xF0 G3=0x01", a
    // whole byte without its mask.
    QString text() const;
    // True when `values` (one per group, 0 to 5) meets every term.
    bool matches(const uint8_t values[6]) const;

    // The first scan after `from` (the last one before it) at which the
    // condition holds, among the usable scans of `view`; -1 when none does.
    // `from` may lie outside the scans (-1 searches from the first). The
    // condition's groups must all be in the view: one that is not never
    // matches (see missingGroups).
    int next(const vk7248fp_scanView &view, int from) const;
    int previous(const vk7248fp_scanView &view, int from) const;
    // The groups the condition looks at that the view does not hold, as
    // "G4 G6"; empty when it holds all of them.
    QString missingGroups(const vk7248fp_scanView &view) const;

private:
    int m_groups = 0;
    std::array<uint8_t, 6> m_value{};
    std::array<uint8_t, 6> m_mask{};
};

#endif
