/*
 * Keeps each card's lines and session owner in a JSON file shared by the user's processes. use or
 * useFromEnvironment picks the file after checking it; setBench picks the description whose cards
 * are addressed. open, save, close and releaseOwnSessions each hand a change to transact, which
 * locks, reads, bumps the sequence, applies the change through cardEntry, evicts old benches and
 * replaces the file by rename. An owner is a pid plus its start time, so a reused pid is not taken
 * for the old owner.
 */
#include "SharedState.h"

#include "BenchDescription.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace simbench {

namespace {

using Json = nlohmann::json;

// A file whose format field differs is read as empty and overwritten in this format by the next
// change.
constexpr int kFormat = 1;
constexpr int kMaxDepth = 8; // the deepest the bench writes is 6

struct TooDeep {
};

// A file of the user's own that nobody else may write: anything else in its
// place is not this bench's to read or replace.
std::string ownProblem(const struct stat &st)
{
    // Empty when the file is acceptable. It is applied to lstat results and to fstat of opened
    // files; fstat never reports a link, so there O_NOFOLLOW does that refusal.
    if (S_ISLNK(st.st_mode))
        return "it is a symbolic link";
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    if (st.st_uid != ::geteuid())
        return "it belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "others may write it";
    return std::string();
}

std::string folderOf(const std::string &path)
{
    // Examples: "state.json" gives ".", "/state.json" gives "/", and "/a/b/s.json" gives "/a/b".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A whole number of the document within [min, max], else `fallback`.
long long integerOr(const Json &v, long long min, long long max, long long fallback)
{
    // Strings, booleans and fractional numbers give the fallback; for [0, 255], 300 and -1 do too.
    if (!v.is_number_integer())
        return fallback;
    const long long n = v.is_number_unsigned() && v.get<unsigned long long>() > (1ull << 62)
                            ? max + 1
                            : v.get<long long>();
    return n < min || n > max ? fallback : n;
}

bool readLines(const Json &entry, SharedState::Lines &lines)
{
    const auto d = entry.find("directions");
    const auto o = entry.find("outputs");
    // Both arrays need exactly six entries. Values go to a copy first, so any bad entry leaves
    // `lines` untouched.
    if (d == entry.end() || o == entry.end() || !d->is_array() || !o->is_array() ||
        d->size() != 6 || o->size() != 6)
        return false;
    SharedState::Lines read;
    for (size_t g = 0; g < 6; ++g) {
        const long long dir = integerOr((*d)[g], 0, 1, -1);
        const long long out = integerOr((*o)[g], 0, 255, -1);
        if (dir < 0 || out < 0)
            return false;
        read.directions[g] = int16_t(dir);
        read.outputs[g] = uint8_t(out);
    }
    lines = read;
    return true;
}

void writeLines(Json &entry, const SharedState::Lines &lines)
{
    entry["directions"] = lines.directions;
    entry["outputs"] = lines.outputs;
}

unsigned long long ownStart()
{
    static const unsigned long long start = SharedState::processStart(::getpid());
    return start;
}

bool isOwn(const Json &owner)
{
    // Both the pid and the start time must match, so a record left by an earlier process with the
    // same pid is not taken as this process's.
    return owner.is_object() &&
           integerOr(owner.value("pid", Json()), 1, INT32_MAX, 0) == ::getpid() &&
           (unsigned long long)integerOr(owner.value("start", Json()), 0, INT64_MAX, -1) ==
               ownStart();
}

// Whether the session recorded in `entry` belongs to a process that still runs.
bool heldByLiveProcess(const Json &entry)
{
    const auto owner = entry.find("owner");
    if (owner == entry.end() || !owner->is_object())
        return false;
    const long long pid = integerOr(owner->value("pid", Json()), 1, INT32_MAX, 0);
    const long long start = integerOr(owner->value("start", Json()), 0, INT64_MAX, -1);
    // A missing or malformed owner means the card is free. A start of 0 is passed on and counts as
    // unknown.
    return pid > 0 && start >= 0 && SharedState::processAlive(pid, (unsigned long long)start);
}

} // namespace

std::string SharedState::useFromEnvironment()
{
    const char *value = std::getenv(kEnvironmentVariable);
    const std::string named = value ? value : "";
    // There are three cases: "none" is private, an unset or empty variable uses defaultPath, and
    // anything else is taken as the path.
    if (named == kPrivate) {
        use(std::string());
        return std::string();
    }
    std::string error;
    const std::string path = named.empty() ? defaultPath(&error) : named;
    if (!path.empty() && use(path, &error))
        return std::string();
    use(std::string());
    return "Bench state \"" + (path.empty() ? std::string("default") : path) + "\" (" +
           kEnvironmentVariable + ") not used: " + error +
           ". The bench is private to this process.";
}

bool SharedState::use(const std::string &path, std::string *error)
{
    // Sessions recorded in the previous file are released first, and the path is cleared so that
    // any refusal below leaves the bench private.
    releaseOwnSessions();
    m_path.clear();
    if (path.empty())
        return true;
    auto refuse = [&](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    struct stat st;
    const std::string folder = folderOf(path);
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return refuse("its folder \"" + folder + "\" does not exist");
    // lstat sees a link as a link. An absent file is accepted, since transact creates it.
    for (const std::string &file : {path, path + ".lock"}) {
        if (::lstat(file.c_str(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            return refuse(std::string("cannot look at \"") + file + "\": " + std::strerror(errno));
        }
        const std::string problem = ownProblem(st);
        if (!problem.empty())
            return refuse("\"" + file + "\": " + problem);
    }
    m_path = path;
    return true;
}

std::string SharedState::defaultPath(std::string *error)
{
    struct stat st;
    const uid_t uid = ::geteuid();
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    // The runtime folder must be an absolute path, a directory and not a link, owned by the user,
    // and writable by no one else.
    if (runtime && runtime[0] == '/' && ::lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == uid && !(st.st_mode & (S_IWGRP | S_IWOTH)))
        return std::string(runtime) + "/vk7248fp-bench-state.json";
    const std::string folder = "/tmp/vk7248fp-" + std::to_string(uid);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = "cannot make the folder \"" + folder + "\": " + std::strerror(errno);
        return std::string();
    }
    // Anyone may make a folder of that name first: only one of the user's
    // own, closed to others, is used.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid ||
        (st.st_mode & (S_IRWXG | S_IRWXO))) {
        if (error)
            *error = "\"" + folder + "\" is not a folder of the user's alone";
        return std::string();
    }
    return folder + "/bench-state.json";
}

void SharedState::setBench(const std::string &fingerprint)
{
    // cardEntry files every card under this key, so it must be set before open, save or close.
    m_bench = fingerprint;
}

std::string SharedState::fingerprint(const BenchDescription &description)
{
    Json resources = Json::array();
    for (const ResourceSpec &r : description.resources) {
        // Each card and resource becomes a list of its fields in a fixed order, so equal
        // descriptions give equal text.
        Json cards = Json::array();
        for (const CardSpec &c : r.cards) {
            Json stimuli = Json::array();
            for (const StimulusSpec &s : c.stimulus)
                stimuli.push_back({int(s.kind), s.periodNs, s.first, s.second, s.seed, s.source});
            cards.push_back({c.position, c.rawId, c.serial, c.subtype, c.revision, c.fifoSize,
                             c.register252, stimuli, c.externalRate});
        }
        resources.push_back({r.descriptors, r.interfaceType, r.slot, r.address, r.hostname,
                             r.carrier, r.carrierModel, r.positions, cards});
    }
    // FNV-1a over the canonical text: stable across processes and builds.
    const std::string text = resources.dump(-1, ' ', false, Json::error_handler_t::replace);
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char ch : text) {
        hash ^= ch;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)hash);
    return hex;
}

Json &SharedState::cardEntry(Json &state, const std::string &card)
{
    Json &benches = state["benches"];
    // Any level that is missing or not an object is replaced by an empty object, so malformed
    // content is discarded rather than failing.
    if (!benches.is_object())
        benches = Json::object();
    Json &bench = benches[m_bench];
    if (!bench.is_object())
        bench = Json::object();
    // Stamps the bench with this transaction's sequence, which transact set just before the
    // change; eviction keeps the highest stamps.
    bench["used"] = state["sequence"];
    Json &cards = bench["cards"];
    if (!cards.is_object())
        cards = Json::object();
    Json &entry = cards[card];
    if (!entry.is_object())
        entry = Json::object();
    return entry;
}

bool SharedState::transact(const std::function<bool(Json &)> &change)
{
    if (m_path.empty())
        return false;
    const std::string lockPath = m_path + ".lock";
    // The lock file is made 0600 when missing; O_NOFOLLOW refuses a link in its place.
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(lock, &st) == 0 && ownProblem(st).empty();
    // Another process holds the lock for one read and one write; a process
    // stuck while holding it must not stop this one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
    // Polls every millisecond until kLockWaitMs has passed; any error other than contention or
    // interruption gives up at once.
    while (ok && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ok =
            (errno == EWOULDBLOCK || errno == EINTR) && std::chrono::steady_clock::now() < deadline;
        if (ok)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ok) {
        ::close(lock);
        return false;
    }

    Json state = Json::object();
    const int in = ::open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0 && errno != ENOENT)
        ok = false;
    if (in >= 0) {
        ok = ::fstat(in, &st) == 0 && ownProblem(st).empty();
        std::string text;
        // A file over kMaxFileBytes leaves text empty, which fails to parse and so counts as an
        // empty state.
        if (ok && size_t(st.st_size) <= kMaxFileBytes) {
            text.resize(size_t(st.st_size));
            size_t got = 0;
            while (got < text.size()) {
                const ssize_t n = ::read(in, &text[got], text.size() - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break; // the file got shorter, or cannot be read: what came counts
                got += size_t(n);
            }
            text.resize(got);
        }
        ::close(in);
        try {
            state = Json::parse(text, [](int depth, Json::parse_event_t, Json &) {
                if (depth > kMaxDepth)
                    throw TooDeep();
                return true;
            });
        } catch (...) {
            state = Json::object();
        }
        if (!state.is_object() || state.value("format", Json()) != kFormat)
            state = Json::object();
    }

    try {
        if (ok) {
            state["format"] = kFormat;
            // The sequence grows by one per transaction. A missing or invalid value restarts it,
            // so that write stores 1.
            state["sequence"] = integerOr(state.value("sequence", Json()), 0, INT64_MAX - 1, 0) + 1;
        }
        // When change returns false nothing is written, but the result stays true.
        if (ok && change(state)) {
            // The benches used longest ago go once there are too many.
            Json &benches = state["benches"];
            const auto used = [](const Json &bench) {
                return bench.is_object() ? integerOr(bench.value("used", Json()), 0, INT64_MAX, 0)
                                         : 0;
            };
            // Each pass removes the bench with the lowest used stamp, with missing stamps counting
            // as 0, so 17 benches lose one. Ties go to the first bench in key order.
            while (benches.is_object() && benches.size() > kMaxBenches) {
                auto oldest = benches.begin();
                for (auto b = benches.begin(); b != benches.end(); ++b)
                    if (used(*b) < used(*oldest))
                        oldest = b;
                benches.erase(oldest);
            }
            const std::string text = state.dump(-1, ' ', false, Json::error_handler_t::replace);
            // The temporary file sits beside the target, so the rename replaces the file in one
            // step and readers see either the old text or the new.
            std::string temporary = m_path + ".XXXXXX";
            const int out = ::mkostemp(&temporary[0], O_CLOEXEC);
            ok = out >= 0;
            size_t put = 0;
            while (ok && put < text.size()) {
                const ssize_t n = ::write(out, text.data() + put, text.size() - put);
                if (n < 0 && errno == EINTR)
                    continue;
                // A write of zero bytes counts as a failure, which ends the loop.
                ok = n > 0;
                put += ok ? size_t(n) : 0;
            }
            if (out >= 0)
                ok = ::close(out) == 0 && ok;
            ok = ok && ::rename(temporary.c_str(), m_path.c_str()) == 0;
            if (!ok && out >= 0)
                ::unlink(temporary.c_str());
        }
    } catch (...) {
        ok = false;
    }
    ::close(lock);
    return ok;
}

bool SharedState::open(const std::string &card, uint32_t session, Lines &lines)
{
    if (!isShared())
        return true;
    bool inUse = false;
    // held starts as this process's lines, so a card with nothing valid kept gets them as its
    // first record.
    Lines held = lines;
    const bool ok = transact([&](Json &state) {
        // A record of this same process counts as free, whatever session it names, and the new
        // session takes it over.
        Json &entry = cardEntry(state, card);
        // This process's own record is a session of an earlier bench load:
        // the card is not open here, so it holds nothing.
        if (heldByLiveProcess(entry) && !isOwn(entry["owner"])) {
            inUse = true;
            return false;
        }
        readLines(entry, held);
        writeLines(entry, held);
        entry["owner"] = {{"pid", ::getpid()}, {"start", ownStart()}, {"session", session}};
        return true;
    });
    // When transact fails the card still opens, but unrecorded, so save and close leave the file
    // alone for it.
    if (inUse)
        return false;
    if (ok) {
        lines = held;
        m_open[card] = session;
        m_saved[card] = held;
    }
    return true;
}

void SharedState::save(const std::string &card, const Lines &lines)
{
    const auto saved = m_saved.find(card);
    // Skipped when the bench is private, when open did not record the card, or when the lines
    // equal the last ones written.
    if (!isShared() || !m_open.count(card) || (saved != m_saved.end() && saved->second == lines))
        return;
    if (transact([&](Json &state) {
            writeLines(cardEntry(state, card), lines);
            return true;
        }))
        m_saved[card] = lines;
}

void SharedState::close(const std::string &card, uint32_t session, const Lines &lines)
{
    const auto open = m_open.find(card);
    // Only the session that open recorded closes the card in the file; any other session is
    // ignored.
    if (!isShared() || open == m_open.end() || open->second != session)
        return;
    transact([&](Json &state) {
        Json &entry = cardEntry(state, card);
        // The lines are written even when another process now owns the entry, but only this
        // process's owner record is removed.
        writeLines(entry, lines);
        if (entry.contains("owner") && isOwn(entry["owner"]))
            entry.erase("owner");
        return true;
    });
    m_open.erase(open);
    m_saved.erase(card);
}

void SharedState::releaseOwnSessions()
{
    if (isShared() && !m_open.empty())
        transact([&](Json &state) {
            for (const auto &open : m_open) {
                Json &entry = cardEntry(state, open.first);
                if (entry.contains("owner") && isOwn(entry["owner"]))
                    entry.erase("owner");
            }
            return true;
        });
    m_open.clear();
    m_saved.clear();
}

unsigned long long SharedState::processStart(long long pid)
{
    // The mode "re" opens the file with close-on-exec. At most 1023 bytes are read, and a return
    // of 0 means the start is unknown.
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *f = std::fopen(path.c_str(), "re");
    if (!f)
        return 0;
    char line[1024];
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    // "pid (name) state ppid ...": the name may hold blanks and brackets, so
    // the fields are counted from the last ')'; the start time is field 22.
    const char *p = std::strrchr(line, ')');
    if (!p)
        return 0;
    // Each pass moves to the next blank. After twenty passes, for fields 2 to 21, p sits at the
    // blank before field 22.
    for (int field = 2; field < 22 && p; ++field)
        p = std::strchr(p + 1, ' ');
    return p ? std::strtoull(p + 1, nullptr, 10) : 0;
}

bool SharedState::processAlive(long long pid, unsigned long long start)
{
    if (pid <= 0 || pid > INT32_MAX)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // The number may have gone to a new process since.
    const unsigned long long now = processStart(pid);
    // An unknown start on either side counts as alive, since the pid alone cannot tell the
    // processes apart.
    return start == 0 || now == 0 || now == start;
}

} // namespace simbench
