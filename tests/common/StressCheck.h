// The checks of the load programs. These are plain programs rather than Qt
// Test ones, so that they can be built on their own under ThreadSanitizer;
// a check may be made on any thread.
#ifndef STRESSCHECK_H
#define STRESSCHECK_H

#include <atomic>
#include <cstdio>

namespace stresscheck {

inline std::atomic<int> passed{0};
inline std::atomic<int> failed{0};

// Counts a check; the first twenty failures are printed, after `where`,
// the rest only counted.
inline void expect(bool ok, const char *what, const char *where = "failed")
{
    if (ok)
        ++passed;
    else if (++failed <= 20)
        std::fprintf(stderr, "%s: %s\n", where, what);
}

// Prints "<program>: N<counted> passed, M failed" and gives the exit status.
inline int finish(const char *program, const char *counted = "")
{
    std::printf("%s: %d%s passed, %d failed\n", program, passed.load(), counted, failed.load());
    return failed.load() == 0 ? 0 : 1;
}

} // namespace stresscheck

#endif
