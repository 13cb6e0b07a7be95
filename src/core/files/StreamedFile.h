// A file written while its content is made, so that a large one (a report of thousands of
// pages) is never held whole: the writer of FileWriter.h, with its rules and messages.
#pragma once

#include <filesystem>
#include <functional>

#include "core/files/FileWriter.h"

namespace kalmio {

// `stream` writes the content to the open file descriptor it is given (a new file beside
// `path`) and answers true, or false with `err` set to an errno value. Only after a true
// answer is the file renamed over `path`; as WriteFileReplacing, links are written through
// and a device or a pipe is written into.
FileResult WriteFileReplacingStreamed(const std::filesystem::path& path,
                                      const std::function<bool(int fd, int& err)>& stream);

}  // namespace kalmio
