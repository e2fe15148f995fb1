// Replacing a file so that it is never lost: the new contents go to a
// temporary file beside it (same directory, so the rename cannot cross file
// systems), are written and synced to the disk, and the temporary file is
// renamed over the old one; then the directory is synced, so the rename
// itself survives a power cut. At every moment the path names either the
// complete old file or the complete new one.
//
// The new file gets the old one's permission bits, or 0666 less the umask
// when there was none. On failure the temporary file is removed, the old
// file is untouched, and the result says what failed:
// "what: strerror(errno)".
//
// The temporary files are named path.XXXXXX (six letters or digits). One
// that a process killed in the middle of a replacement left behind stays
// until removeLeftoverTemporaries() takes it away.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// Empty on success, else the reason.
std::string replaceFileAtomically(const std::string& path, std::string_view contents);

// A new, empty temporary file beside path (mode 0600, close-on-exec):
// its descriptor, with its name in name; -1 with errno set on failure.
int makeTemporaryBeside(const std::string& path, std::string& name);

// Whether name (a file name without directory) is one of the temporary
// names of path.
bool isTemporaryName(const std::string& path, std::string_view name);

// Removes the temporary files of path that were left behind: regular files
// of ours (owned by this user, one link) with a temporary name. Only ever
// called by the one program that uses path (it holds its lock), so none of
// them can still be in use. Returns how many it removed.
int removeLeftoverTemporaries(const std::string& path);

// The system calls whose order keeps the file: write, fsync of the
// temporary file, rename, fsync of the directory. Each points at the real
// call; a test may point them at recorders that call through to it.
struct AtomicFileCalls {
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};
extern AtomicFileCalls atomicFileCalls;
