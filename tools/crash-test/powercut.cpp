// The layer sits between the engine and its own file system (a wrapper registered as the default
// one). For every bank file (the bank, its write-ahead log, a journal) it keeps the changes made
// since the file's last completed sync: each write with the bytes it replaced, each truncation
// with the bytes it cut off. Shared memory and temporary files pass through untouched.
//
// On the chosen call, before it is carried out, the power goes: for each file, every unsynced
// write is kept, lost, or torn (some of its 512-byte sectors reach the disk, others do not), in
// any combination; a size changed since the last sync stays or goes back; a file created and
// never synced may lose its name altogether. What a lost write replaced comes back, unless a
// later write that survives covers it. Then the process ends without any cleanup, as a machine
// losing power would; the shared memory goes with it when the test deletes the -shm file.
#include "powercut.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr sqlite3_int64 SectorSize = 512;

// One change to a file since its last sync, with what it replaced.
struct Change {
    sqlite3_int64 offset = 0;
    std::string before; // the bytes replaced (zeros past the end of the file) or cut off
    bool truncation = false;
};

// What one bank file went through since its last completed sync.
struct FileHistory {
    std::string label; // "bank", "wal" or "journal"
    std::vector<Change> changes;
    sqlite3_int64 syncedSize = 0;
    bool createdUnsynced = false; // created here and never synced: its name may not be on disk
};

using Range = std::pair<sqlite3_int64, sqlite3_int64>;

// Keyed by full path; a file opened twice shares its history, as the disk does.
std::map<std::string, FileHistory> histories;
sqlite3_vfs* base = nullptr;
sqlite3_vfs layer;
sqlite3_io_methods methods;
std::mt19937_64 cutRng;
quint64 calls = 0;
quint64 cutAt = 0;
std::function<quint64()> finishedActions;
quint64 finishedAtLastSync = 0;

struct LayerFile {
    sqlite3_file head;
    FileHistory* history; // null for a file the power cut does not concern
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

LayerFile* of(sqlite3_file* f)
{
    return reinterpret_cast<LayerFile*>(f);
}

bool coin(double p)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(cutRng) < p;
}

// Writes back what a lost change replaced in [from, to), except where a surviving later change
// lies.
void putBack(int fd, const Change& c, sqlite3_int64 from, sqlite3_int64 to, const std::vector<Range>& kept)
{
    std::vector<Range> pieces{{from, to}};
    for (const auto& [ks, ke] : kept) {
        std::vector<Range> rest;
        for (const auto& [s, e] : pieces) {
            if (ke <= s || ks >= e) {
                rest.emplace_back(s, e);
                continue;
            }
            if (s < ks) rest.emplace_back(s, ks);
            if (ke < e) rest.emplace_back(ke, e);
        }
        pieces.swap(rest);
    }
    for (const auto& [s, e] : pieces)
        if (::pwrite(fd, c.before.data() + (s - c.offset), size_t(e - s), s) != e - s)
            std::perror("power-cut: pwrite");
}

// The disk's state after the cut for one file; returns what happened, for the report.
std::string losePart(const std::string& path, const FileHistory& h)
{
    char text[200];
    if (h.createdUnsynced && coin(0.5)) {
        ::unlink(path.c_str());
        return "created and never synced, lost with its name";
    }
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) return "gone";
    struct stat st {};
    ::fstat(fd, &st);
    const sqlite3_int64 size = st.st_size;
    const bool keepSize = size == h.syncedSize || coin(0.5);
    // Newest first: a change that survives shields the bytes it covers from older lost ones.
    std::vector<Range> kept;
    int writes = 0, lost = 0, torn = 0, truncations = 0;
    for (auto c = h.changes.rbegin(); c != h.changes.rend(); ++c) {
        const sqlite3_int64 end = c->offset + sqlite3_int64(c->before.size());
        if (c->truncation) {
            ++truncations;
            if (keepSize)
                kept.emplace_back(c->offset, end);
            else
                putBack(fd, *c, c->offset, end, kept);
            continue;
        }
        ++writes;
        const double roll = std::uniform_real_distribution<double>(0.0, 1.0)(cutRng);
        if (roll < 0.4) {
            kept.emplace_back(c->offset, end);
        } else if (roll < 0.8) {
            ++lost;
            putBack(fd, *c, c->offset, end, kept);
        } else {
            ++torn;
            for (sqlite3_int64 s = c->offset; s < end;) {
                const sqlite3_int64 e = std::min(end, (s / SectorSize + 1) * SectorSize);
                if (coin(0.5))
                    kept.emplace_back(s, e);
                else
                    putBack(fd, *c, s, e, kept);
                s = e;
            }
        }
    }
    if (::ftruncate(fd, keepSize ? size : h.syncedSize) != 0) std::perror("power-cut: ftruncate");
    ::close(fd);
    std::snprintf(text, sizeof text, "%d unsynced writes (%d lost, %d torn), %d truncations, size %s", writes,
                  lost, torn, truncations,
                  size == h.syncedSize ? "as synced"
                  : keepSize           ? "kept"
                                       : "back to the synced one");
    return text;
}

[[noreturn]] void cutPower(const char* call, const FileHistory& on)
{
    std::string report;
    for (const auto& [path, h] : histories)
        if (!h.changes.empty() || h.createdUnsynced) report += "; " + h.label + ": " + losePart(path, h);
    std::printf("! power-cut at I/O call %llu, %s-%s; last completed sync after action %llu%s\n",
                static_cast<unsigned long long>(calls), call, on.label.c_str(),
                static_cast<unsigned long long>(finishedAtLastSync),
                report.empty() ? "; nothing unsynced" : report.c_str());
    std::fflush(stdout);
    ::_exit(PowerCutExit);
}

void countCall(const char* call, const FileHistory& h)
{
    if (++calls == cutAt) cutPower(call, h);
}

sqlite3_int64 sizeOf(sqlite3_file* real)
{
    sqlite3_int64 size = 0;
    real->pMethods->xFileSize(real, &size);
    return size;
}

int layerClose(sqlite3_file* f)
{
    return of(f)->real()->pMethods->xClose(of(f)->real());
}

int layerRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset)
{
    return of(f)->real()->pMethods->xRead(of(f)->real(), buf, amount, offset);
}

int layerWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset)
{
    LayerFile* lf = of(f);
    sqlite3_file* real = lf->real();
    if (lf->history) {
        countCall("write", *lf->history);
        Change c;
        c.offset = offset;
        c.before.assign(size_t(amount), '\0');
        if (offset < sizeOf(real)) {
            // A short read leaves zeros past the end, which is what a lost extension shows.
            const int rc = real->pMethods->xRead(real, c.before.data(), amount, offset);
            if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
        }
        lf->history->changes.push_back(std::move(c));
    }
    return real->pMethods->xWrite(real, buf, amount, offset);
}

int layerTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    LayerFile* lf = of(f);
    sqlite3_file* real = lf->real();
    if (lf->history) {
        countCall("truncate", *lf->history);
        const sqlite3_int64 now = sizeOf(real);
        Change c;
        c.truncation = true;
        c.offset = std::min(size, now);
        if (size < now) {
            c.before.assign(size_t(now - size), '\0');
            const int rc = real->pMethods->xRead(real, c.before.data(), int(now - size), size);
            if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
        }
        lf->history->changes.push_back(std::move(c));
    }
    return real->pMethods->xTruncate(real, size);
}

int layerSync(sqlite3_file* f, int flags)
{
    LayerFile* lf = of(f);
    sqlite3_file* real = lf->real();
    if (lf->history) countCall("sync", *lf->history);
    const int rc = real->pMethods->xSync(real, flags);
    if (rc == SQLITE_OK && lf->history) {
        FileHistory& h = *lf->history;
        h.changes.clear();
        h.syncedSize = sizeOf(real);
        // The engine syncs the folder with the first sync of a log or journal it created.
        h.createdUnsynced = false;
        finishedAtLastSync = finishedActions ? finishedActions() : 0;
    }
    return rc;
}

int layerFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return of(f)->real()->pMethods->xFileSize(of(f)->real(), size);
}

int layerLock(sqlite3_file* f, int level)
{
    return of(f)->real()->pMethods->xLock(of(f)->real(), level);
}

int layerUnlock(sqlite3_file* f, int level)
{
    return of(f)->real()->pMethods->xUnlock(of(f)->real(), level);
}

int layerCheckReservedLock(sqlite3_file* f, int* out)
{
    return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out);
}

int layerFileControl(sqlite3_file* f, int op, void* arg)
{
    return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg);
}

int layerSectorSize(sqlite3_file* f)
{
    return of(f)->real()->pMethods->xSectorSize(of(f)->real());
}

int layerDeviceCharacteristics(sqlite3_file* f)
{
    return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
}

int layerShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return of(f)->real()->pMethods->xShmMap(of(f)->real(), region, size, extend, out);
}

int layerShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags);
}

void layerShmBarrier(sqlite3_file* f)
{
    of(f)->real()->pMethods->xShmBarrier(of(f)->real());
}

int layerShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), deleteFlag);
}

int layerFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return of(f)->real()->pMethods->xFetch(of(f)->real(), offset, amount, out);
}

int layerUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p)
{
    return of(f)->real()->pMethods->xUnfetch(of(f)->real(), offset, p);
}

int layerOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    LayerFile* lf = of(file);
    lf->history = nullptr;
    const bool durable = name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL |
                                           SQLITE_OPEN_SUPER_JOURNAL));
    const bool existed = durable && ::access(name, F_OK) == 0;
    const int rc = base->xOpen(base, name, lf->real(), flags, outFlags);
    if (rc != SQLITE_OK) {
        file->pMethods = nullptr;
        return rc;
    }
    file->pMethods = &methods;
    if (durable) {
        FileHistory& h = histories[name];
        if (h.label.empty() || !existed) {
            h.label = (flags & SQLITE_OPEN_WAL) ? "wal" : (flags & SQLITE_OPEN_MAIN_DB) ? "bank" : "journal";
            h.changes.clear();
            h.syncedSize = sizeOf(lf->real());
            h.createdUnsynced = !existed;
        }
        lf->history = &h;
    }
    return SQLITE_OK;
}

int layerDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    // A deleted file has nothing left to lose (its return after a cut is not modelled).
    if (auto h = histories.find(name); h != histories.end()) {
        h->second.changes.clear();
        h->second.createdUnsynced = false;
    }
    return base->xDelete(base, name, syncDir);
}

int layerAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return base->xAccess(base, name, flags, out);
}

int layerFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return base->xFullPathname(base, name, size, out);
}

void* layerDlOpen(sqlite3_vfs*, const char* name)
{
    return base->xDlOpen(base, name);
}

void layerDlError(sqlite3_vfs*, int size, char* out)
{
    base->xDlError(base, size, out);
}

void (*layerDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return base->xDlSym(base, handle, symbol);
}

void layerDlClose(sqlite3_vfs*, void* handle)
{
    base->xDlClose(base, handle);
}

int layerRandomness(sqlite3_vfs*, int size, char* out)
{
    return base->xRandomness(base, size, out);
}

int layerSleep(sqlite3_vfs*, int micros)
{
    return base->xSleep(base, micros);
}

int layerCurrentTime(sqlite3_vfs*, double* now)
{
    return base->xCurrentTime(base, now);
}

int layerGetLastError(sqlite3_vfs*, int size, char* out)
{
    return base->xGetLastError(base, size, out);
}

int layerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return base->xCurrentTimeInt64(base, now);
}

} // namespace

void InstallPowerCut(quint64 seed, int maxCalls, std::function<quint64()> finished)
{
    base = sqlite3_vfs_find(nullptr);
    finishedActions = std::move(finished);
    cutRng.seed(seed ^ 0x9e3779b97f4a7c15ull);
    cutAt = std::uniform_int_distribution<quint64>(1, quint64(std::max(maxCalls, 1)))(cutRng);

    methods = sqlite3_io_methods{3,
                                 layerClose,
                                 layerRead,
                                 layerWrite,
                                 layerTruncate,
                                 layerSync,
                                 layerFileSize,
                                 layerLock,
                                 layerUnlock,
                                 layerCheckReservedLock,
                                 layerFileControl,
                                 layerSectorSize,
                                 layerDeviceCharacteristics,
                                 layerShmMap,
                                 layerShmLock,
                                 layerShmBarrier,
                                 layerShmUnmap,
                                 layerFetch,
                                 layerUnfetch};
    layer = sqlite3_vfs{};
    layer.iVersion = 2;
    layer.szOsFile = int(sizeof(LayerFile)) + base->szOsFile;
    layer.mxPathname = base->mxPathname;
    layer.zName = "powercut";
    layer.xOpen = layerOpen;
    layer.xDelete = layerDelete;
    layer.xAccess = layerAccess;
    layer.xFullPathname = layerFullPathname;
    layer.xDlOpen = layerDlOpen;
    layer.xDlError = layerDlError;
    layer.xDlSym = layerDlSym;
    layer.xDlClose = layerDlClose;
    layer.xRandomness = layerRandomness;
    layer.xSleep = layerSleep;
    layer.xCurrentTime = layerCurrentTime;
    layer.xGetLastError = layerGetLastError;
    layer.xCurrentTimeInt64 = layerCurrentTimeInt64;
    sqlite3_vfs_register(&layer, 1);
}
