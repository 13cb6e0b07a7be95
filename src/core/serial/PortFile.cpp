#include "core/serial/PortFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kalmio {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading number of `line`, as a printed number is read back.
double LeadingNumber(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string number;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) number += line[i++];
    bool digits = false;
    while (i < line.size() && IsDigit(line[i])) { number += line[i++]; digits = true; }
    if (i < line.size() && line[i] == '.') {
        number += line[i++];
        while (i < line.size() && IsDigit(line[i])) { number += line[i++]; digits = true; }
    }
    if (!digits) return 0;
    if (i < line.size() && (line[i] == 'E' || line[i] == 'e' || line[i] == 'D' || line[i] == 'd')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < line.size() && (line[j] == '+' || line[j] == '-')) exponent += line[j++];
        bool expDigits = false;
        while (j < line.size() && IsDigit(line[j])) { exponent += line[j++]; expDigits = true; }
        if (expDigits) number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace

std::optional<int> ParsePortText(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    // A whole number, halves to the even neighbour (the default rounding mode).
    double value = std::nearbyint(LeadingNumber(line));
    if (!(value >= 0 && value <= 255)) return std::nullopt;
    return static_cast<int>(value);
}

std::string PortFileText(int port) { return " " + std::to_string(port) + " \r\n"; }

std::optional<int> ReadPortFileAt(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // The first line is all that counts; a port file is a few bytes.
    std::string text;
    char c;
    while (text.size() < 4096 && in.get(c)) {
        text += c;
        if (c == '\n') break;
    }
    if (in.bad()) return std::nullopt;
    return ParsePortText(text);
}

std::optional<int> ReadPortFile(const std::filesystem::path& programFolder)
{
    return ReadPortFileAt(programFolder / kPortFileName);
}

bool WritePortFile(const std::filesystem::path& programFolder, int port, std::string* error)
{
    auto fail = [&](const std::filesystem::path& file, const std::string& reason) {
        if (error) *error = "Cannot write " + file.string() + ": " + reason;
        return false;
    };
    const std::filesystem::path target = programFolder / kPortFileName;
    if (port < 0 || port > 255) return fail(target, "port number " + std::to_string(port) + " is not 0 to 255");

    // Write beside the file and move it into place, so a full disk never leaves a
    // truncated Port.txt behind.
    const std::filesystem::path temp = programFolder / (std::string(kPortFileName) + ".new");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return fail(target, std::strerror(errno));
        out << PortFileText(port);
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return fail(target, "write failed");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return fail(target, ec.message());
    }
    return true;
}

}  // namespace kalmio
