#include "sim/Printout.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kalmio::sim {

std::string DefaultUnit(const InstrumentFamily& f)
{
    if (f.Id == "kora2-qx" || f.Id == "kora4-qx2") return "mm";
    if (f.Id == "fluxio1") return "A/cm";
    if (f.Id == "fluxio2") return "kA/m";
    if (f.Id == "fluxio3") return "mT";
    return "ym";
}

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

std::string FormatValue(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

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
        const double r = static_cast<double>((i * 7919 + 13) % 997) / 996.0;  // 0..1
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
    const bool thickness = unit == "ym" || unit == "mm" || unit == "mils";
    std::string p;
    p += "HOLTAR-SENSOR\r\n";
    p += ModelLine(family) + "\r\n";
    p += "Date : 12.05.26\r\n";
    if (!o.low.empty()) p += "Low  : " + o.low + " " + unit + "\r\n";
    if (!o.high.empty()) p += "High : " + o.high + " " + unit + "\r\n";
    char buf[128];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%4zu: %9s %s%s\r\n", i + 1, values[i].c_str(), unit.c_str(),
                      thickness ? " FE" : "");
        p += buf;
    }
    if (!o.noEnd) p += "End\r\n";
    return p;
}

std::string BuildPrintout(const InstrumentFamily& family, const PrintoutOptions& o,
                          std::string& error)
{
    std::string text;
    if (!o.printoutFile.empty()) {
        if (!ReadFile(o.printoutFile, text)) error = "cannot read " + o.printoutFile;
        return text;
    }
    if (o.readingsFile.empty())
        return FormatPrintout(family, GeneratedValues(o.count, o.unit.empty() ? DefaultUnit(family) : o.unit), o);
    if (!ReadFile(o.readingsFile, text)) {
        error = "cannot read " + o.readingsFile;
        return {};
    }
    std::vector<std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) values.push_back(line);
    }
    return FormatPrintout(family, values, o);
}

std::string Escaped(const std::string& bytes)
{
    std::string out;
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
