/*
 * What a program may ask of the simulated bench where it stands in for the
 * card's libraries.  A real installation has none of this: a program declares
 * it weak (as below) and finds the function null there, so it links and runs
 * against either.
 */
#ifndef SIMBENCH_HOOK_H
#define SIMBENCH_HOOK_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Loads the bench if nothing has loaded it yet, then without its own message
 * on the standard error, and tells why the bench description that
 * SFP_BENCH_FILE names was refused ("Bench description "x.json"
 * (SFP_BENCH_FILE) not used: <where>: <what>"), the built-in bench being in
 * use instead; null when the file was used or none was named.  The text
 * lives as long as the process.
 */
const char *simbench_refusedDescription(void) __attribute__((weak));

#ifdef __cplusplus
}
#endif

#endif
