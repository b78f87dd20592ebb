#ifndef VK7248FP_LOADPROGRESS_H
#define VK7248FP_LOADPROGRESS_H

#include <atomic>

// Shared between a reader working in another thread and the window that
// waits for it: the window polls `permille` and may set `cancel` at any time;
// the reader then stops within a few milliseconds and fails with the message
// "Loading was cancelled.".
struct vk7248fp_loadProgress {
    std::atomic<bool> cancel{false};
    std::atomic<int> permille{0}; // 0 to 1000, of the whole read
};

#endif
