/*
 * Builds the bytes an emulated instrument sends, either a printout with header lines and numbered
 * readings or an online stream cut into pieces. The readings come from a file or are generated
 * reproducibly. BuildPrintout and ReadingValues decide where the readings come from.
 * FormatPrintout and OnlineStream lay them out, and DefaultUnit supplies the unit whenever the
 * options leave it empty. Escaped renders raw bytes for log lines.
 */
#include "sim/Printout.h"

#include <cmath>
#include <cstdlib>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kalmio::sim {

// Any family not matched by id falls back to "ym", so an unlisted family is treated as a thickness
// gauge.
std::string DefaultUnit(const InstrumentFamily& f)
{
    if (f.Id == "kora2-qx" || f.Id == "kora4-qx2") return "mm";
    if (f.Id == "fluxio1") return "A/cm";
    if (f.Id == "fluxio2") return "kA/m";
    if (f.Id == "fluxio3") return "mT";
    return "ym";
}

// Drops every '&', a blank at caption position 1 and trailing blanks, then the leading digits: "1
// KORA-2 QX " becomes "1KORA-2 QX" and then "KORA-2 QX".
std::string ModelLine(const InstrumentFamily& f)
{
    std::string caption(f.Caption);
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i)
        if (caption[i] != '&' && !(i == 1 && caption[i] == ' ')) out += caption[i];
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Model names must not carry unit texts or the closing word into the printout.
    return out.substr(out.find_first_not_of("0123456789"));
}

namespace {

// Fixed-point text with the given number of decimals; snprintf rounds, so 0.51305 with 2 decimals
// gives "0.51".
std::string FormatValue(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Reads in binary mode so CR LF pairs arrive unchanged; false only when the file cannot be opened,
// and `out` is then left untouched.
bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

std::vector<std::string> GeneratedValues(long count, const std::string& unit)
{
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        // (i*7919+13) mod 997 spreads the indices over 0..996 without randomness, so the same
        // count always gives the same values: i = 0 gives 13/996 ≈ 0.013 and i = 1 gives 953/996 ≈
        // 0.957, which become "0.51" and "1.46" in mm.
        const double r = static_cast<double>((i * 7919 + 13) % 997) / 996.0;  // 0..1
        // Each named unit has its own range and precision; every other unit, "ym" and "mils"
        // included, gets 80..180 with one decimal.
        if (unit == "mm") values.push_back(FormatValue(0.5 + r, 2));
        else if (unit == "A/cm") values.push_back(FormatValue(10 + 50 * r, 1));
        else if (unit == "kA/m") values.push_back(FormatValue(1 + 49 * r, 2));
        else if (unit == "mT") values.push_back(FormatValue(5 + 95 * r, 2));
        else values.push_back(FormatValue(80 + 100 * r, 1));
    }
    return values;
}

std::string FormatPrintout(const InstrumentFamily& family, const std::vector<std::string>& values,
                           const PrintoutOptions& o)
{
    const std::string unit = o.unit.empty() ? DefaultUnit(family) : o.unit;
    // Only these thickness units get the " FE" suffix on reading lines; "um" is not among them.
    const bool thickness = unit == "ym" || unit == "mm" || unit == "mils";
    std::string p;
    p += "HOLTAR-SENSOR\r\n";
    p += ModelLine(family) + "\r\n";
    p += "Date : 12.05.26\r\n";
    if (!o.low.empty()) p += "Low  : " + o.low + " " + unit + "\r\n";
    if (!o.high.empty()) p += "High : " + o.high + " " + unit + "\r\n";
    char buf[128];
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The index is right-aligned in four columns and the value in nine, so reading 1 of "0.51"
        // mm becomes "   1:      0.51 mm FE".
        std::snprintf(buf, sizeof buf, "%4zu: %9s %s%s\r\n", i + 1, values[i].c_str(), unit.c_str(),
                      thickness ? " FE" : "");
        p += buf;
    }
    if (!o.noEnd) p += "End\r\n";
    return p;
}

namespace {

// LF, two state characters, 28 blanks, the raw value right-aligned in seven columns, three blanks
// and CR; counted after the LF, the value lands in columns 31 to 37.
std::string DisplayFrame(const char* state, long raw)
{
    char value[16];
    std::snprintf(value, sizeof value, "%7ld", raw);
    std::string frame = "\n";
    frame += state;
    frame += std::string(28, ' ');
    frame += value;
    frame += "   ";
    return frame + "\r";
}

}  // namespace

std::vector<std::string> OnlineStream(const InstrumentFamily& family, const std::vector<std::string>& values,
                                      const std::string& unit, const OnlineStreamOptions& o)
{
    std::vector<std::string> pieces;
    if (family.Id == "kora2-qx") {
        // Raw display units are hundredths of a millimetre or tenths of any other unit, so "0.51"
        // mm becomes 51 and "12.3" um becomes 123.
        const double scale = unit == "mm" ? 100 : 10;
        long frames = 0;
        auto add = [&](std::string frame) {
            // `frames` counts the frames already kept: with stallAfter 3 the first three pass
            // whole, the fourth is cut to half its bytes, and every later frame is dropped.
            if (o.stallAfter > 0 && frames == o.stallAfter) frame.resize(frame.size() / 2);
            if (o.stallAfter > 0 && frames > o.stallAfter) return;
            ++frames;
            pieces.push_back(std::move(frame));
        };
        for (const std::string& v : values) {
            const long raw = std::lround(std::atof(v.c_str()) * scale);
            for (long i = 0; i < o.stableFrames; ++i) add(DisplayFrame("10", raw));
            add(DisplayFrame("00", 0));
        }
        return pieces;
    }
    const bool kora1 = family.Id == "kora1";
    const char* end = kora1 ? "\r\r" : "\r\n";
    const bool thickness = unit == "ym" || unit == "mm" || unit == "mils";
    char buf[128];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%9s %s%s%s", values[i].c_str(), unit.c_str(), thickness ? " FE" : "", end);
        pieces.push_back(buf);
        const long n = static_cast<long>(i) + 1;
        // Both extras follow the N-th reading line; when both fall on the same reading, the small
        // value comes before the deletion line.
        if (o.smallEvery > 0 && n % o.smallEvery == 0) pieces.push_back(std::string("     0.05 ") + unit + end);
        if (o.deleteEvery > 0 && n % o.deleteEvery == 0) pieces.push_back(std::string("del") + end);
    }
    return pieces;
}

std::string BuildPrintout(const InstrumentFamily& family, const PrintoutOptions& o,
                          std::string& error)
{
    std::string text;
    // A printout file overrides all generation; when it cannot be read, the still empty text is
    // returned with `error` set.
    if (!o.printoutFile.empty()) {
        if (!ReadFile(o.printoutFile, text)) error = "cannot read " + o.printoutFile;
        return text;
    }
    std::vector<std::string> values;
    if (!ReadingValues(o, o.unit.empty() ? DefaultUnit(family) : o.unit, values, error)) return {};
    return FormatPrintout(family, values, o);
}

bool ReadingValues(const PrintoutOptions& o, const std::string& unit, std::vector<std::string>& values,
                   std::string& error)
{
    values.clear();
    if (o.readingsFile.empty()) {
        // "um" is generated with the "ym" range and precision.
        values = GeneratedValues(o.count, unit == "um" ? "ym" : unit);
        return true;
    }
    std::string text;
    if (!ReadFile(o.readingsFile, text)) {
        error = "cannot read " + o.readingsFile;
        return false;
    }
    std::istringstream lines(text);
    // Only trailing CRs and blanks are trimmed and blank lines are skipped; leading blanks stay,
    // and `count` does not limit the values a file gives.
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) values.push_back(line);
    }
    return true;
}

std::string Escaped(const std::string& bytes)
{
    std::string out;
    // Example: "A\r\n\x1b" becomes "A<CR><LF><1B>"; DEL (0x7F) and every byte from 0x80 up also
    // show as hex.
    for (unsigned char c : bytes) {
        if (c == '\r') out += "<CR>";
        else if (c == '\n') out += "<LF>";
        else if (c < 32 || c >= 127) {
            char b[8];
            std::snprintf(b, sizeof b, "<%02X>", c);
            out += b;
        } else out += static_cast<char>(c);
    }
    return out;
}

}  // namespace kalmio::sim
