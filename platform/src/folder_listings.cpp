#include "folder_listings.h"

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/paths_testing.h"

namespace platform_internal {
namespace {

// File systems keep times to a tick of their own (the kernel's clock tick,
// a second, two seconds): a change within the tick of the last one leaves
// the times as they were. A listing of a folder changed less than this long
// before it was read is not kept.
constexpr int64_t kSettleNanoseconds = int64_t{2'000'000'000};
std::atomic<int64_t> settle_nanoseconds{kSettleNanoseconds};
std::atomic<uint64_t> listings_read{0};
// More folders than a level load touches; past this many all are dropped.
constexpr size_t kMaxListings = 256;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes above 0x7F stay as they are: their case depends on an encoding that
// the names do not carry.
std::string AsciiLowerCase(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = AsciiLower(c);
    return lower;
}

// A folder's change and modification times: any change of its entries (or
// of the folder itself) moves the first.
struct Stamp {
    timespec changed{};
    timespec modified{};
};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
bool operator==(const Stamp& a, const Stamp& b) {
    return SameTime(a.changed, b.changed) && SameTime(a.modified, b.modified);
}

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// Changed long enough before `now` (the coarse clock the file system stamps
// with) that any later change shows in the times.
bool Settled(const Stamp& stamp, const timespec& now) {
    const int64_t latest = std::max(Nanoseconds(stamp.changed), Nanoseconds(stamp.modified));
    return latest + settle_nanoseconds.load(std::memory_order_relaxed) < Nanoseconds(now);
}

struct Listing {
    Stamp stamp;
    // The folder can be searched, so that every listed name can be looked
    // up, and names up to this length are allowed in it.
    bool searchable = false;
    long name_max = 0;
    std::unordered_set<std::string> names;
    // ASCII lower-case name -> the first in byte order of the entries that
    // have it.
    std::unordered_map<std::string, std::string> by_lower_case;
};

using FolderKey = std::pair<dev_t, ino_t>;

std::mutex& ListingsLock() {
    static std::mutex lock;
    return lock;
}

std::map<FolderKey, Listing>& Listings();

// What a folder shows depends on who looks, and a forked child is where a
// process takes another user (as the tests' unprivileged checks do): the
// child starts with no listings. The lock is held across the fork, so that
// the child never sees the listings half changed.
void LockBeforeFork() { ListingsLock().lock(); }
void UnlockInParent() { ListingsLock().unlock(); }
void ForgetInChild() {
    Listings().clear();
    ListingsLock().unlock();
}

std::map<FolderKey, Listing>& Listings() {
    static std::map<FolderKey, Listing> listings;
    static const bool registered = pthread_atfork(LockBeforeFork, UnlockInParent, ForgetInChild) == 0;
    (void)registered;
    return listings;
}

const std::string* Lookup(const Listing& listing, const std::string& name) {
    auto at = listing.by_lower_case.find(AsciiLowerCase(name));
    return at == listing.by_lower_case.end() ? nullptr : &at->second;
}

int ReadListing(const std::string& folder, Listing* listing) {
    const char* path = folder.empty() ? "." : folder.c_str();
    DIR* dir = opendir(path);
    if (!dir) return errno;
    listings_read.fetch_add(1, std::memory_order_relaxed);
    listing->searchable = faccessat(AT_FDCWD, path, X_OK, AT_EACCESS) == 0;
    listing->name_max = fpathconf(dirfd(dir), _PC_NAME_MAX);
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        listing->names.insert(name);
        auto [at, added] = listing->by_lower_case.try_emplace(AsciiLowerCase(name), name);
        if (!added && name < at->second) at->second = name;
        errno = 0;
    }
    int error = errno;
    closedir(dir);
    return error;
}

// The kept listing of the folder, if there is one and it still shows the
// folder as it is; the caller holds the lock.
const Listing* KeptListing(const FolderKey& key, const Stamp& stamp) {
    std::map<FolderKey, Listing>& listings = Listings();
    auto at = listings.find(key);
    if (at == listings.end()) return nullptr;
    if (!(at->second.stamp == stamp)) {
        listings.erase(at);
        return nullptr;
    }
    return &at->second;
}

// The folder's identity and times, or the errno of looking it up.
int StatFolder(const std::string& folder, FolderKey* key, Stamp* stamp) {
    struct stat st;
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    *key = FolderKey{st.st_dev, st.st_ino};
    *stamp = Stamp{st.st_ctim, st.st_mtim};
    return 0;
}

// The first in byte order of the entries equal to `name` or to `trimmed`
// in ASCII case; null when there is none.
const std::string* FindIgnoringCase(const Listing& listing, const std::string& name, const std::string& trimmed) {
    const std::string* first = Lookup(listing, trimmed);
    if (trimmed.size() != name.size()) {
        const std::string* other = Lookup(listing, name);
        if (!first || (other && *other < *first)) first = other;
    }
    return first;
}

}  // namespace

bool ResolveInKeptListing(const std::string& folder, const std::string& name, const std::string& trimmed,
                          std::string* resolved, int* error) {
    if (name == "." || name == "..") return false;
    FolderKey key;
    Stamp stamp;
    if (StatFolder(folder, &key, &stamp) != 0) return false;
    std::lock_guard<std::mutex> guard(ListingsLock());
    const Listing* listing = KeptListing(key, stamp);
    if (!listing || !listing->searchable || name.size() > static_cast<size_t>(listing->name_max)) return false;
    if (listing->names.count(name)) {
        *resolved = name;
    } else if (!trimmed.empty() && listing->names.count(trimmed)) {
        *resolved = trimmed;
    } else if (const std::string* first = FindIgnoringCase(*listing, name, trimmed.empty() ? name : trimmed)) {
        *resolved = *first;
    } else {
        *error = ENOENT;
        return true;
    }
    *error = 0;
    return true;
}

int FindInFolderIgnoringCase(const std::string& folder, const std::string& name, const std::string& trimmed,
                             std::string* found) {
    FolderKey key;
    Stamp stamp;
    if (int error = StatFolder(folder, &key, &stamp)) return error;

    std::lock_guard<std::mutex> guard(ListingsLock());
    Listing fresh;
    const Listing* listing = KeptListing(key, stamp);
    if (!listing) {
        // Read before the listing, so that a change during it is later than this.
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (int error = ReadListing(folder, &fresh)) return error;
        fresh.stamp = stamp;
        listing = &fresh;
        if (Settled(stamp, now)) {
            std::map<FolderKey, Listing>& listings = Listings();
            if (listings.size() >= kMaxListings) listings.clear();
            listing = &(listings[key] = std::move(fresh));
        }
    }
    const std::string* first = FindIgnoringCase(*listing, name, trimmed);
    if (!first) return ENOENT;
    *found = *first;
    return 0;
}

void ForgetFolderListingOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st;
    std::lock_guard<std::mutex> guard(ListingsLock());
    if (stat(folder.c_str(), &st) == 0) {
        Listings().erase(FolderKey{st.st_dev, st.st_ino});
    } else {
        Listings().clear();
    }
}

void ForgetAllFolderListings() {
    std::lock_guard<std::mutex> guard(ListingsLock());
    Listings().clear();
}

}  // namespace platform_internal

namespace paths_testing {

void SetListingSettleNanoseconds(int64_t nanoseconds) {
    platform_internal::settle_nanoseconds.store(nanoseconds, std::memory_order_relaxed);
    platform_internal::ForgetAllFolderListings();
}

uint64_t ListingsRead() { return platform_internal::listings_read.load(std::memory_order_relaxed); }

}  // namespace paths_testing
