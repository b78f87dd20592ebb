// What a card keeps whoever opens it, shared by every process of the user
// through one small file: each card's directions and output values, and the
// session that has it open with the process that owns it.  So `dir`, `write`
// and `read` in three processes behave as on one card, and a card open in one
// process is in use for every other, as a real card would be; a session of a
// process that has died holds nothing.
//
// Each change takes a lock beside the file (`<file>.lock`), reads the file,
// and writes a new one that replaces it by a rename, so a reader never sees
// half of it.  The cards are kept by the fingerprint of the bench description
// they belong to: a description that changes the cards starts them afresh,
// and two benches used side by side do not meet.
//
// The file is outside input: one that is not the user's own (or a link) is
// refused, and whatever it holds, the bench goes on: what cannot be read
// counts as never written.  No call of the bench fails because of the file.
#ifndef SIMBENCH_SHAREDSTATE_H
#define SIMBENCH_SHAREDSTATE_H

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace simbench {

struct BenchDescription;

class SharedState
{
public:
    // Names the state file; "none" keeps the bench private to its process.
    static constexpr const char *kEnvironmentVariable = "SFP_BENCH_STATE";
    static constexpr const char *kPrivate = "none";
    // How long a change waits for another process's lock before it goes on
    // without the file; a lock is held for one read and one write.
    static constexpr int kLockWaitMs = 2000;
    // Descriptions whose cards are kept; the least recently used go first.
    static constexpr size_t kMaxBenches = 16;
    // A larger file is no state this bench wrote: it counts as empty.
    static constexpr size_t kMaxFileBytes = size_t(4) << 20;

    struct Lines {
        std::array<int16_t, 6> directions{}; // 0 input, 1 output
        std::array<uint8_t, 6> outputs{};    // the output latches
        bool operator==(const Lines &o) const
        {
            return directions == o.directions && outputs == o.outputs;
        }
    };

    // The file the environment names, or the user's own default; "none":
    // private.  A file that cannot be used leaves the bench private and
    // returns the message saying why (empty when all is well).
    std::string useFromEnvironment();
    // An empty path makes the bench private.  False, with the reason, for a
    // path that is not the user's to use (the bench is then private).
    bool use(const std::string &path, std::string *error = nullptr);
    bool isShared() const { return !m_path.empty(); }
    const std::string &path() const { return m_path; }
    // $XDG_RUNTIME_DIR/vk7248fp-bench-state.json, or, without a runtime
    // folder of the user's, bench-state.json in /tmp/vk7248fp-<uid> (made
    // for the user alone).  Empty, with the reason, when neither can be used.
    static std::string defaultPath(std::string *error = nullptr);

    // The bench whose cards follow: the fingerprint of its description.
    void setBench(const std::string &fingerprint);
    // Names a description's cards (resources, positions, identities, wiring),
    // not its faults or timing; the same cards give the same text in every
    // process.
    static std::string fingerprint(const BenchDescription &description);

    // A session opens `card`: false when a live process of another session
    // has it open.  Otherwise the session is recorded, and `lines`, what the
    // card holds in this process, becomes what the card kept (unchanged when
    // nothing was kept).
    bool open(const std::string &card, uint32_t session, Lines &lines);
    // The card's directions or outputs changed while this process has it open.
    void save(const std::string &card, const Lines &lines);
    // The session closes; the card keeps `lines`.
    void close(const std::string &card, uint32_t session, const Lines &lines);
    // Forgets every session this process has open (a new bench, or the
    // process ends).
    void releaseOwnSessions();

    // Whether process `pid`, started at `start` (clock ticks after boot; 0:
    // not known), is still running.
    static bool processAlive(long long pid, unsigned long long start);
    // When process `pid` started, in clock ticks after boot; 0 if not known.
    static unsigned long long processStart(long long pid);

private:
    using Json = nlohmann::json;
    // Locks, reads, lets `change` edit the document and writes it back when
    // `change` says so.  False when the file could not be used.
    bool transact(const std::function<bool(Json &)> &change);
    Json &cardEntry(Json &state, const std::string &card);

    std::string m_path;
    std::string m_bench;
    // What this process last wrote for each card it has open, so that a
    // write of the value a group already holds costs no file access.
    std::map<std::string, Lines> m_saved;
    // Cards this process has open, by session.
    std::map<std::string, uint32_t> m_open;
};

} // namespace simbench

#endif
