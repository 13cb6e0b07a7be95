/*
 * Writes and reads the measurement file text. MesFileText builds it from an optional "unit_mm"
 * marker, the header text, three line ends and the reading lines. ParseMesFile reverses this: it
 * splits the lines, takes the marker and eight-line header blocks, and gathers every other
 * non-empty line ready for evaluation. ReadMesFile reads the file with a size bound and then
 * parses it, replacing `contents` only on success.
 */
#include "core/data/MesFile.h"

#include <cstring>
#include <vector>

namespace kalmio {

std::string MesFileText(bool millimetreMode, std::string_view headerText, std::string_view readingLines)
{
    std::string out;
    out.reserve(headerText.size() + readingLines.size() + 32);
    // The marker is followed by an empty line.
    if (millimetreMode) out += "unit_mm" + CRLF + CRLF;
    out += headerText;
    out += CRLF + CRLF + CRLF;
    out += readingLines;
    out += CRLF;
    return out;
}

MesFileContents ParseMesFile(std::string_view all)
{
    MesFileContents c;
    // Lines end at CR LF, CR or LF.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(all.substr(start));
            break;
        }
        lines.push_back(all.substr(start, end - start));
        // A CR LF pair counts as one line end, and a lone CR or LF each ends a line; for example,
        // "a\r\r\nb" gives "a", "" and "b". A final line end adds no empty line.
        start = end + ((all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') ? 2 : 1);
    }

    // A block needs eight lines from i, each starting with its own label in table order; with
    // fewer than eight lines left, there is no block.
    auto isHeaderBlock = [&](std::size_t i) {
        if (i + 8 > lines.size()) return false;
        for (int k = 0; k < 8; ++k)
            if (lines[i + static_cast<std::size_t>(k)].substr(0, std::strlen(kHeaderLabels[k])) != kHeaderLabels[k])
                return false;
        return true;
    };

    std::string& buffer = c.Lines;
    buffer.reserve(all.size() + all.size() / 8);
    bool afterUnitLine = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // afterUnitLine stops a line directly after a marker from being taken as a marker, so a
        // second "unit_mm" in a row becomes a reading line.
        if (!afterUnitLine && line == "unit_mm") {
            c.MillimetreMode = true;
            afterUnitLine = true;
            continue;
        }
        afterUnitLine = false;
        if (isHeaderBlock(i)) {
            for (int k = 0; k < 8; ++k)
                c.Header.Field(k) = std::string(lines[i + static_cast<std::size_t>(k)].substr(std::strlen(kHeaderLabels[k])));
            c.HasHeader = true;
            // With the loop's increment, this skips the whole block; a later block overwrites the
            // fields, so the last one wins.
            i += 7;
            continue;
        }
        if (line.empty()) continue;
        buffer += ' ';
        buffer += line;
        buffer += CRLF;
    }
    return c;
}

FileResult ReadMesFile(const std::filesystem::path& path, MesFileContents& contents)
{
    std::string data;
    // A measurement file is a regular file: a named pipe or a device is refused at once.
    FileResult r = ReadFileLimited(path, data, kMaxReadFileBytes, false, true);
    if (r.ok) contents = ParseMesFile(data);
    return r;
}

}  // namespace kalmio
