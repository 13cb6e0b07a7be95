// Port.txt: the COM port the program works with, kept in the program folder.
// One line: the port number printed with a leading blank (the sign position), the digits,
// one trailing blank, CR LF — " 3 \r\n" for port 3.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kalmio {

class Host;

inline const char* const kPortFileName = "Port.txt";

// The port number held by the first line of `text`: leading blanks skipped, the leading
// number read up to the first character that cannot continue it (no number gives 0), and
// rounded to a whole number with halves to the even neighbour. Nothing when the text has
// no first line or the number lies outside 0..255.
std::optional<int> ParsePortText(std::string_view text);

// The bytes WritePortFile stores for `port`.
std::string PortFileText(int port);

// A port file larger than this is not read.
inline constexpr std::size_t kMaxPortFileBytes = 64 * 1024;

// Reads <programFolder>/Port.txt. Nothing when the file is missing, empty, unreadable, not
// a regular file (a named pipe is not waited on), larger than kMaxPortFileBytes or holds
// a number outside 0..255. 0 is returned as read; the serial link rejects it.
std::optional<int> ReadPortFile(const std::filesystem::path& programFolder);
// Reads a port file chosen by the user, with the same rules.
std::optional<int> ReadPortFileAt(const std::filesystem::path& file);

// Creates or replaces <programFolder>/Port.txt with `port` (0..255), through the one file
// writer. On failure returns false and, when `error` is given, its message ("The file
// <path> could not be saved: <reason>.", Windows-1252); an existing file is then left as
// it was. A Port.txt that is there but is not a regular file (a named pipe, a device) is
// not written into: "... could not be saved: it is not a regular file."
bool WritePortFile(const std::filesystem::path& programFolder, int port, std::string* error);

// The port file of the program folder. Every path the program uses is absolute, so the
// current folder is left as the user started the program.
std::filesystem::path GetPortFile(const std::filesystem::path& programFolder);

// What the start-up read of the port gave.
struct PortReading {
    std::optional<int> Port;    // the port to work with; nothing: keep the one there was
    bool FromPortFile = false;  // read from the program folder's Port.txt (the caption names it)
};

// The start-up read of the stored COM port: Port.txt of the program folder. When that is
// missing, unreadable or holds a number the serial link does not take (only COM 1..16),
// the user points to a port file through the host's file dialog ("Port File
// (*.txt)|*.txt|", starting in the program folder); cancelling it, or a file without a
// usable number, gives no port, and the program keeps the one it had.
PortReading Lese_ComPort(Host& host, const std::filesystem::path& programFolder);

// Stores `port` in Port.txt of the program folder. A failure is shown through the host
// (the file writer's message, title "KALMIO") and gives false.
bool Speichere_ComPort(Host& host, const std::filesystem::path& programFolder, int port);

// The main window's caption naming the port:
// " KALMIO version V<version> / Instrument connected to COM<port>".
std::string PortCaption(std::string_view version, int port);

}  // namespace kalmio
