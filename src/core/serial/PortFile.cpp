#include "core/serial/PortFile.h"

#include "core/base/Encoding.h"
#include "core/data/Host.h"
#include "core/data/Numbers.h"
#include "core/files/FileWriter.h"
#include "core/serial/ComPorts.h"

#include <cmath>
#include <system_error>

namespace kalmio {

std::optional<int> ParsePortText(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    // A whole number, halves to the even neighbour (the default rounding mode).
    double value = std::nearbyint(ReadLeadingNumber(line));
    if (!(value >= 0 && value <= 255)) return std::nullopt;
    return static_cast<int>(value);
}

std::string PortFileText(int port) { return " " + std::to_string(port) + " \r\n"; }

std::optional<int> ReadPortFileAt(const std::filesystem::path& file)
{
    // Only a regular file is read: a named pipe or a device would keep the caller waiting
    // for bytes that may never come. A port file is a few bytes; far more is no port file.
    std::string text;
    if (!ReadFileLimited(file, text, kMaxPortFileBytes, false, true).ok) return std::nullopt;
    return ParsePortText(text);
}

std::optional<int> ReadPortFile(const std::filesystem::path& programFolder)
{
    return ReadPortFileAt(programFolder / kPortFileName);
}

bool WritePortFile(const std::filesystem::path& programFolder, int port, std::string* error)
{
    const std::filesystem::path target = programFolder / kPortFileName;
    if (port < 0 || port > 255) {
        if (error) *error = "The file " + target.string() + " could not be saved: port number " +
                            std::to_string(port) + " is not 0 to 255.";
        return false;
    }
    // The file writer writes into a pipe or a device in the place of the file; for the port
    // file that would wait on a pipe nobody reads, and store nothing.
    std::error_code ec;
    const auto status = std::filesystem::status(target, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status)) {
        if (error) *error = "The file " + Utf8ToCp1252(target.string()) + " could not be saved: it is not a regular file.";
        return false;
    }
    FileResult r = WriteFileReplacing(target, PortFileText(port));
    if (!r.ok && error) *error = std::move(r.error);
    return r.ok;
}

std::filesystem::path GetPortFile(const std::filesystem::path& programFolder)
{
    return programFolder / kPortFileName;
}

PortReading Lese_ComPort(Host& host, const std::filesystem::path& programFolder)
{
    if (const auto port = ReadPortFileAt(GetPortFile(programFolder)); port && IsComPortNumber(*port))
        return {port, true};
    FileDialogRequest request;
    request.Filter = "Port File (*.txt)|*.txt|";
    request.InitDir = programFolder.string();
    const auto chosen = host.OpenFileDialog(request);
    if (!chosen) return {};
    if (const auto port = ReadPortFileAt(*chosen); port && IsComPortNumber(*port)) return {port, false};
    return {};
}

bool Speichere_ComPort(Host& host, const std::filesystem::path& programFolder, int port)
{
    std::string error;
    if (WritePortFile(programFolder, port, &error)) return true;
    host.MessageBox(error, "", MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
}

std::string PortCaption(std::string_view version, int port)
{
    return " KALMIO version V" + std::string(version) + " / Instrument connected to COM" + std::to_string(port);
}

}  // namespace kalmio
