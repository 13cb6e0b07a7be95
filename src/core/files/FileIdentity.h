// Whether two names stand for one file, as the program reads and writes files: a command
// that writes must not write over what it reads, nor two of its outputs over each other.
#pragma once

#include <filesystem>

namespace kalmio {

// True when `a` and `b` are one file: the same file on the disk (a hard link, a symbolic
// link, "./" or ".." or an absolute spelling of it), or, for names of files that do not
// exist yet, the same place in the same folder. A symbolic link counts as the file at its
// end, even one not written yet, since WriteFileReplacing writes there.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace kalmio
