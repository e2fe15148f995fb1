// Replacing a file so that it is never lost: the new contents go to a
// temporary file beside it (same directory, so the rename cannot cross file
// systems), are flushed and synced to the disk, and the temporary file is
// renamed over the old one; then the directory is synced, so the rename
// itself survives a power cut. At every moment the path names either the
// complete old file or the complete new one.
//
// The new file gets the old one's permission bits, or 0666 less the umask
// when there was none. On failure the temporary file is removed, the old
// file is untouched, and the result says what failed:
// "what: strerror(errno)".
#pragma once
#include <string>
#include <string_view>

// Empty on success, else the reason.
std::string replaceFileAtomically(const std::string& path, std::string_view contents);
