#pragma once
// The few file operations that differ between POSIX systems and Windows:
// paths from and to UTF-8 text, opening only regular files, the identity of
// a file a save replaces, putting a complete file in place of another, and
// removing a save's temporary file when the process is interrupted.
// Everything else about files goes through std::filesystem.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tarnel::os {

// Paths are UTF-8 text inside the program. Windows names files in UTF-16:
// these convert (text that is not valid UTF-8 gets U+FFFD in place of the
// bad bytes there); POSIX systems take the bytes as they are.
std::filesystem::path pathFromUtf8(const std::string& text);
std::string utf8Of(const std::filesystem::path& path);

// The program's arguments after its name, as UTF-8. On Windows they are
// read from the wide command line: argv holds them in the ANSI code page,
// which cannot hold every name.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// Opens path for reading if it names a regular file (links followed). A
// folder, FIFO or device is refused without being read and without
// blocking: problem is then "is a folder" or "is not a regular file", or
// the system's reason when the file cannot be opened.
std::FILE* openRegularFile(const std::filesystem::path& path, std::string& problem);

// What a save keeps of the file it replaces. On Windows the permission
// bits are those std::filesystem shows for the read-only attribute, and
// owner and group stay 0: the file's security descriptor and attributes are
// kept by replaceFile instead.
struct FileIdentity {
    bool exists = false;
    bool regular = false;
    unsigned permissions = 0;  // rwx bits for owner, group and others
    std::uint64_t owner = 0;
    std::uint64_t group = 0;
    std::uint64_t links = 1;  // names sharing the file
};
FileIdentity identityOf(const std::filesystem::path& path);

// Creates a new file for writing, failing with errno EEXIST when the name
// exists. With ownerOnly it starts readable by its owner alone (it is to
// take the permissions of a file it replaces), else with the system's
// default; on Windows it always gets the folder's default access, and may be
// removed by removePendingTemporary while it is open.
std::FILE* createExclusive(const std::filesystem::path& path, bool ownerOnly);

// Gives an open file the permission bits of identity and, where the system
// allows it, its owner and group. False when the owner or group could not be
// kept; the permission bits then stay those of createExclusive.
bool takeIdentity(std::FILE* file, const FileIdentity& identity);

// Puts the complete file `from` in place of `to` in one step, whether `to`
// exists or not; `from` is then gone. POSIX rename() does this. On Windows
// an existing `to` keeps what the system keeps of a replaced file (creation
// time, attributes, security descriptor, other streams); a new name is
// moved in place and written through before this returns. A read-only `to`
// is not replaced there.
std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The temporary file of the save in progress on the calling thread,
// removed by removePendingTemporary. Each thread tracks one save at a time;
// up to kMaxPendingTemporaries threads can save at once (the saves of any
// further thread are not tracked).
inline constexpr int kMaxPendingTemporaries = 64;
void setPendingTemporary(const std::filesystem::path& path);
void clearPendingTemporary();
// Removes the pending temporary file of every thread. Safe to call from a
// signal handler.
void removePendingTemporary();

// What tells a file from every other on the system: its device (volume)
// and its number there. Names of the same file (hard links, symbolic links
// to it, other spellings of its path) give the same key.
struct FileKey {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    auto operator<=>(const FileKey&) const = default;
};
// The key of the file path names (links followed); false when it cannot be
// had (no such file).
bool fileKeyOf(const std::filesystem::path& path, FileKey& key);

// The spelling by which the system tells two names apart. Windows names
// files without regard to case, so there the path is upper-cased as the
// system compares names; elsewhere it is the path itself.
std::filesystem::path nameKey(const std::filesystem::path& path);

// Whether standard error is a terminal (a console on Windows).
bool stderrIsTerminal();

// For a windowed program's text output: on Windows such a program starts
// with no console, so standard output and error that are not redirected
// are taken to the console of the process that started it, if any. Streams
// already going somewhere are left alone; elsewhere this does nothing.
void writeToParentConsole();

// For the editor and the batch tool: an interrupt, termination request or
// hang-up removes the pending temporary file before the process ends as it
// would have, and exceeding the file size limit makes the write fail (and
// the save clean up) instead of ending the process. On Windows the console's
// Ctrl+C, Ctrl+Break, closing and logoff or shutdown events do so; the
// handler runs on a thread of its own while the save may go on.
void removeTemporaryOnSignals();

}  // namespace tarnel::os
