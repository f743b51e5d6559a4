// The index file in the user's cache folder: its name, writing it in one step, and the loader
// that maps it at start or builds it in the background.
#include "index.h"

#include "platform/atomic_file.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace postal {
namespace {

// Which files an index stands for: their paths, sizes and modification times, and the
// format version. A changed file or format gives another name and another tag.
struct Sources {
    std::vector<std::filesystem::path> files; // those that exist
    std::uint64_t tag = 0;
    std::string prefix;   // "postal-<hash of the paths>-": the same files, any content
    std::string fileName; // prefix + version, sizes and times
    // Every file is a regular file within the size limit that can be read: otherwise the
    // files are read as load() reads them, which names the problem.
    bool indexable = true;
};

std::string hex(std::uint64_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4)
        s[static_cast<std::size_t>(i)] = digits[v & 15];
    return s;
}

Sources describe(const std::vector<std::filesystem::path>& files) {
    Sources s;
    std::string paths, stamps = "-v" + std::to_string(kIndexVersion);
    for (const auto& file : files) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) {
            if (errno != ENOENT)
                s.indexable = false;
            continue;
        }
        if (!S_ISREG(st.st_mode) ||
            static_cast<std::uint64_t>(st.st_size) > Dictionary::kMaxFileBytes ||
            ::access(file.c_str(), R_OK) != 0) {
            s.indexable = false;
            continue;
        }
        s.files.push_back(file);
        std::error_code ec;
        paths += std::filesystem::absolute(file, ec).string();
        paths += '\0';
        const long long mtime =
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        stamps += "-" + std::to_string(st.st_size) + "-" + std::to_string(mtime);
    }
    s.prefix = "postal-" + hex(stableHash(paths)) + "-";
    s.fileName = s.prefix + stamps.substr(1) + ".idx";
    s.tag = stableHash(paths + stamps);
    return s;
}

// A build's temporary file and whether the build was abandoned, shared by the worker and the
// thread that abandons it.
struct WriteGuard {
    std::mutex mutex;
    bool abandoned = false;
    std::filesystem::path temporary;
};

// Leftovers of builds cut short (a temporary file of an index of these files older than an
// hour: no build takes that long; the atomic file removes its own file's after a minute) and
// indexes of the same files with another content or version.
void removeStale(const std::filesystem::path& folder, const Sources& s) {
    std::error_code ec;
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code e;
        if ((name.starts_with("." + s.prefix) && entry.last_write_time(e) < hourAgo) ||
            (name.starts_with(s.prefix) && name.ends_with(".idx") && name != s.fileName))
            std::filesystem::remove(entry.path(), e);
    }
}

// Writes the image as the folder's index of the files through an atomic file (a temporary file
// renamed over the name), so that another instance, which may have the old index mapped, reads
// the old file, the new one or none. Unlike the other files, a build is abandoned at the
// program's end by another thread, which must remove the temporary file at once rather than wait
// for this write: the guard holds the temporary's path, and the rename is made under its lock.
// Returns the path, or nothing when the folder cannot take it or the build was abandoned.
std::optional<std::filesystem::path> writeIndex(const std::filesystem::path& folder,
                                                const Sources& s, std::string_view image,
                                                WriteGuard& guard) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path target = folder / s.fileName;
    try {
        std::optional<mivo::AtomicFile> file;
        {
            const std::lock_guard lock(guard.mutex);
            if (guard.abandoned)
                return std::nullopt;
            file.emplace(target);
            guard.temporary = file->temporaryPath();
        }
        file->write(image);
        file->sync(); // the slow part, outside the lock
        const std::lock_guard lock(guard.mutex);
        if (guard.temporary.empty()) // abandoned, and removed by the one who abandoned it
            return std::nullopt;
        guard.temporary.clear();
        file->commit();
    } catch (const mivo::FileError&) {
        // The atomic file removed its temporary; the index is held in memory instead.
        const std::lock_guard lock(guard.mutex);
        guard.temporary.clear();
        return std::nullopt;
    }
    removeStale(folder, s);
    return target;
}

// The index of the files: written to the folder and mapped from there, or held in memory
// when the folder cannot take it.
std::shared_ptr<const Index> buildIndex(const std::filesystem::path& folder, const Sources& s,
                                        std::vector<std::string>* problems, WriteGuard& guard,
                                        const std::atomic<bool>* stop) {
    std::optional<std::string> image = Index::build(s.files, s.tag, problems, stop);
    if (!image)
        return nullptr;
    if (!folder.empty())
        if (const auto written = writeIndex(folder, s, *image, guard))
            if (auto mapped = Index::map(*written, s.tag))
                return mapped;
    return Index::fromImage(std::move(*image), s.tag);
}

// The worker's CPU and disk time come after everything else the machine does.
void lowerPriority() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
    constexpr int kIoprioWhoProcess = 1, kIoprioClassIdle = 3, kIoprioClassShift = 13;
    ::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, kIoprioClassIdle << kIoprioClassShift);
}

} // namespace

std::filesystem::path cacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') // the base directory rules ignore a relative path
        return std::filesystem::path(xdg) / "mivo_duzidor";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::filesystem::path(home) / ".cache" / "mivo_duzidor";
    return {};
}

std::shared_ptr<const Dictionary> Dictionary::over(std::shared_ptr<const Index> index) {
    if (!index)
        return nullptr;
    auto dict = std::shared_ptr<Dictionary>(new Dictionary);
    dict->m_index = std::move(index);
    return dict;
}

std::shared_ptr<const Dictionary> Dictionary::open(const std::vector<std::filesystem::path>& files,
                                                   std::vector<std::string>* problems,
                                                   const std::filesystem::path& cache) {
    const Sources s = describe(files);
    if (!s.indexable)
        return load(files, problems);
    if (s.files.empty())
        return nullptr;
    const std::filesystem::path folder = cache.empty() ? cacheFolder() : cache;
    if (!folder.empty())
        if (auto mapped = Index::map(folder / s.fileName, s.tag))
            return over(std::move(mapped));
    WriteGuard guard;
    return over(buildIndex(folder, s, problems, guard, nullptr));
}

struct IndexLoader::State {
    std::vector<std::filesystem::path> files;
    std::filesystem::path folder;
    Sources sources;
    WriteGuard guard; // its mutex also guards what follows
    std::atomic<bool> stop{false};
    std::promise<std::shared_ptr<const Dictionary>> promise;
    bool settled = false;
    bool hurried = false;
    bool started = false;
    bool running = false;
    std::promise<void> workerEnded;
    std::shared_future<void> workerEndedFuture = workerEnded.get_future().share();

    void settle(std::shared_ptr<const Dictionary> dict) {
        // Called with guard.mutex held.
        if (!settled) {
            settled = true;
            promise.set_value(std::move(dict));
        }
    }
};

IndexLoader::IndexLoader(std::vector<std::filesystem::path> files, std::filesystem::path cache)
    : m_state(std::make_shared<State>()) {
    State& st = *m_state;
    st.files = std::move(files);
    st.folder = std::move(cache);
    st.sources = describe(st.files);
    m_loading = st.promise.get_future().share();
    if (st.sources.indexable && !st.sources.files.empty() && !st.folder.empty())
        if (auto mapped = Index::map(st.folder / st.sources.fileName, st.sources.tag)) {
            const std::lock_guard lock(st.guard.mutex);
            st.settle(Dictionary::over(std::move(mapped)));
        }
}

IndexLoader::~IndexLoader() {
    abandon();
}

bool IndexLoader::ready() const {
    return m_loading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void IndexLoader::build() {
    {
        const std::lock_guard lock(m_state->guard.mutex);
        if (m_state->settled || m_state->started)
            return;
        m_state->started = m_state->running = true;
    }
    // Detached: the end of the program never joins it. It owns its state through the
    // shared pointer, so that nothing it touches goes away under it.
    std::thread([state = m_state] {
        lowerPriority();
        std::shared_ptr<const Dictionary> dict;
        try {
            if (state->sources.indexable)
                dict = Dictionary::over(
                    buildIndex(state->folder, state->sources, nullptr, state->guard, &state->stop));
            else
                dict = Dictionary::load(state->files);
        } catch (const std::exception&) {
            // The postal features stay off.
        }
        {
            const std::lock_guard lock(state->guard.mutex);
            if (!state->hurried) // else the one in a hurry settles it
                state->settle(state->stop ? nullptr : std::move(dict));
            state->running = false;
        }
        state->workerEnded.set_value();
    }).detach();
}

void IndexLoader::hurry() {
    State& st = *m_state;
    {
        const std::lock_guard lock(st.guard.mutex);
        if (st.settled || st.hurried)
            return;
        st.hurried = true;
        st.stop = true;
    }
    std::shared_ptr<const Dictionary> dict;
    try {
        WriteGuard guard;
        dict = st.sources.indexable
                   ? Dictionary::over(buildIndex(st.folder, st.sources, nullptr, guard, nullptr))
                   : Dictionary::load(st.files);
    } catch (const std::exception&) {
        // The postal features stay off.
    }
    const std::lock_guard lock(st.guard.mutex);
    st.settle(std::move(dict));
}

bool IndexLoader::abandon() {
    State& st = *m_state;
    const std::lock_guard lock(st.guard.mutex);
    st.stop = true;
    st.guard.abandoned = true;
    if (!st.guard.temporary.empty()) {
        ::unlink(st.guard.temporary.c_str());
        st.guard.temporary.clear();
    }
    st.settle(nullptr);
    return st.running;
}

void IndexLoader::waitForWorker() const {
    bool started;
    {
        const std::lock_guard lock(m_state->guard.mutex);
        started = m_state->started;
    }
    if (started)
        m_state->workerEndedFuture.wait();
}

} // namespace postal
