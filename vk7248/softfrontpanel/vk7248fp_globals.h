#ifndef VK7248FP_GLOBALS_H
#define VK7248FP_GLOBALS_H

// Paging values shared by the acquisition and generation plots. Only the main
// window writes scansPerPage (on every resize); only the acquisition tab's
// plot writes scanPitch (when it is built).

// Scans shown on one plot page; 40 until the main window's first resize.
extern int scansPerPage;

// Horizontal pitch of one scan in pixels; 0 until the acquisition tab's plot
// sets it, so whoever divides by it must allow for that.
extern int scanPitch;

#endif
