#ifndef VK7248FP_RUNDIRECTIONS_H
#define VK7248FP_RUNDIRECTIONS_H

#include <cstdint>

// Before a pattern run: the groups in mask (bit g for group g+1) take the
// given direction (0 input, 1 output) and the others keep theirs as the card
// reports them. Driver failures are reported; after a failed read nothing is
// written, since the other groups' directions are then not known and writing
// guesses back could turn a group the user drives into an input, or the
// other way round.
void vk7248fp_runDirections(uint32_t d_vi, int mask, int16_t direction);

#endif
