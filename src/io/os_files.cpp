#include "io/os_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarnel::os {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolder = "is a folder";
constexpr const char* kNotRegular = "is not a regular file";

// The pending temporary files, one slot per saving thread, as the system's
// path characters, kept where a signal handler can read them without
// allocating or locking. A slot is free, claimed by a thread (its path not
// yet complete), pending (the path is complete) or being removed by the
// handler, after which the process ends.
enum SlotState : int { kSlotFree, kSlotClaimed, kSlotPending, kSlotRemoving };
struct PendingSlot {
    std::atomic<int> state{kSlotFree};
    fs::path::value_type path[4096];
};
static_assert(ATOMIC_INT_LOCK_FREE == 2, "the signal handler needs lock-free atomics");
PendingSlot g_pending[kMaxPendingTemporaries];
thread_local int t_slot = -1;

#ifdef _WIN32
void removeNow(const wchar_t* path) { DeleteFileW(path); }

// errno for the last Windows error of a file operation, for messages made
// with strerror.
int errnoOfLastError() {
    switch (GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
    }
}

// A stdio stream over a Windows handle; the handle is closed on failure.
std::FILE* streamOf(HANDLE handle, int flags, const char* mode) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (!file) {
        const int error = errno;
        _close(fd);
        errno = error;
    }
    return file;
}

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: removePendingTemporary(); break;
    default: break;
    }
    return FALSE;  // the next handler, in the end the system's, ends the process
}
#else
void removeNow(const char* path) { unlink(path); }

void onTerminatingSignal(int signal) {
    removePendingTemporary();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

}  // namespace

#ifdef _WIN32
fs::path pathFromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), wide);
    return fs::path(std::move(out));
}

std::string utf8Of(const fs::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) return {};
    const int size = static_cast<int>(std::min<std::size_t>(wide.size(), INT_MAX));
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(utf8Of(fs::path(wide[i])));
    LocalFree(wide);
    return args;
}
#else
fs::path pathFromUtf8(const std::string& text) { return fs::path(text); }

std::string utf8Of(const fs::path& path) { return path.native(); }

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
#endif

std::FILE* openRegularFile(const fs::path& path, std::string& problem) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!ec && fs::is_directory(status)) {
        problem = kFolder;
        return nullptr;
    }
    if (!ec && !fs::is_regular_file(status)) {
        problem = kNotRegular;
        return nullptr;
    }
#ifdef _WIN32
    // Device names (NUL, CON, COM1, ...) and pipes open as files too: the
    // opened handle's type tells them from a file on a disk.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        problem = std::strerror(errnoOfLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    if (!disk || !GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        problem = disk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kFolder : kNotRegular;
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = streamOf(handle, _O_RDONLY | _O_BINARY, "rb");
    if (!file) problem = std::strerror(errno);
    return file;
#else
    // The name may have changed since the check: opening without blocking
    // and checking the opened file keeps a FIFO from stalling the read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode) ? kFolder : kNotRegular;
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        problem = std::strerror(errno);
        close(fd);
    }
    return file;
#endif
}

FileIdentity identityOf(const fs::path& path) {
    FileIdentity identity;
#ifdef _WIN32
    // The count of names comes from the file itself: the C library's stat
    // says 1 on Windows whatever it is.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return identity;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
    const bool device = GetFileType(handle) != FILE_TYPE_DISK;
    CloseHandle(handle);
    identity.exists = true;
    if (device || !known) return identity;
    identity.regular = !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    identity.links = info.nNumberOfLinks > 0 ? info.nNumberOfLinks : 1;
    std::error_code ec;
    identity.permissions = static_cast<unsigned>(fs::status(path, ec).permissions() & fs::perms::all);
#else
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return identity;
    identity.exists = true;
    identity.regular = S_ISREG(info.st_mode);
    identity.permissions = info.st_mode & 0777;
    identity.owner = info.st_uid;
    identity.group = info.st_gid;
    identity.links = info.st_nlink;
#endif
    return identity;
}

std::FILE* createExclusive(const fs::path& path, bool ownerOnly) {
#ifdef _WIN32
    (void)ownerOnly;
    // Shared for deletion, so that the console handler can remove the file
    // while the save still writes it.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errnoOfLastError();
        return nullptr;
    }
    std::FILE* file = streamOf(handle, _O_WRONLY | _O_BINARY, "wb");
    if (!file) {
        const int error = errno;
        DeleteFileW(path.c_str());
        errno = error;
    }
    return file;
#else
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        close(fd);
        unlink(path.c_str());
        errno = error;
    }
    return file;
#endif
}

bool takeIdentity(std::FILE* file, const FileIdentity& identity) {
#ifdef _WIN32
    // replaceFile carries the replaced file's attributes and access over.
    (void)file;
    (void)identity;
    return true;
#else
    const int fd = fileno(file);
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    if ((info.st_uid != identity.owner || info.st_gid != identity.group) &&
        fchown(fd, static_cast<uid_t>(identity.owner), static_cast<gid_t>(identity.group)) != 0)
        return false;
    return fchmod(fd, static_cast<mode_t>(identity.permissions)) == 0;
#endif
}

std::error_code replaceFile(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
    // ReplaceFileW keeps the replaced file's identity but needs it to exist;
    // when it does not (or vanished meanwhile) the file is moved in place.
    if (ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) return {};
    const DWORD replaceError = GetLastError();
    if (replaceError != ERROR_FILE_NOT_FOUND)
        return std::error_code(static_cast<int>(replaceError), std::system_category());
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::error_code(static_cast<int>(GetLastError()), std::system_category());
    return {};
#else
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
#endif
}

void setPendingTemporary(const fs::path& path) {
    clearPendingTemporary();
    const auto& text = path.native();
    if (text.size() >= sizeof g_pending[0].path / sizeof g_pending[0].path[0]) return;
    for (int i = 0; i < kMaxPendingTemporaries; ++i) {
        int expected = kSlotFree;
        if (!g_pending[i].state.compare_exchange_strong(expected, kSlotClaimed)) continue;
        std::memcpy(g_pending[i].path, text.c_str(), (text.size() + 1) * sizeof g_pending[i].path[0]);
        g_pending[i].state.store(kSlotPending, std::memory_order_release);
        t_slot = i;
        return;
    }
}

void clearPendingTemporary() {
    if (t_slot < 0) return;
    // A slot the handler is removing stays as it is: the process is ending.
    int expected = kSlotPending;
    g_pending[t_slot].state.compare_exchange_strong(expected, kSlotFree);
    t_slot = -1;
}

void removePendingTemporary() {
    for (PendingSlot& slot : g_pending) {
        int expected = kSlotPending;
        if (slot.state.compare_exchange_strong(expected, kSlotRemoving)) removeNow(slot.path);
    }
}

bool fileKeyOf(const fs::path& path, FileKey& key) {
#ifdef _WIN32
    // The volume's serial number and the file's index, as the opened file
    // reports them.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known) return false;
    key.device = info.dwVolumeSerialNumber;
    key.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
#else
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    key.device = static_cast<std::uint64_t>(info.st_dev);
    key.file = static_cast<std::uint64_t>(info.st_ino);
    return true;
#endif
}

fs::path nameKey(const fs::path& path) {
#ifdef _WIN32
    const std::wstring& name = path.native();
    if (name.empty()) return path;
    const int length = static_cast<int>(name.size());
    std::wstring upper(name.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(), length, upper.data(), length, nullptr,
                      nullptr, 0) != length)
        return path;
    return fs::path(upper);
#else
    return path;
#endif
}

bool stderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

void writeToParentConsole() {
#ifdef _WIN32
    // A stream with no handle behind it (none was inherited) has nowhere to go.
    const auto lost = [](std::FILE* stream) { return _get_osfhandle(_fileno(stream)) < 0; };
    const bool out = lost(stdout);
    const bool err = lost(stderr);
    if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (out) static_cast<void>(std::freopen("CONOUT$", "w", stdout));
    if (err) static_cast<void>(std::freopen("CONOUT$", "w", stderr));
#endif
}

void removeTemporaryOnSignals() {
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = onTerminatingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        // A signal the caller's shell ignores (nohup) stays ignored.
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace tarnel::os
