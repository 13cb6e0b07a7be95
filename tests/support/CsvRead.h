// An RFC 4180 reader for tests that read back what the program exported: quoted fields may
// hold the separator, doubled quotes and line breaks; rows end in CR LF.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalmio::test {

inline std::vector<std::vector<std::string>> ParseCsv(const std::string& text, char sep)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == sep) {
            row.push_back(field), field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(field), field.clear();
            rows.push_back(row), row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(row.empty() && field.empty() && !quoted) << "the last row has no CR LF";
    return rows;
}

}  // namespace kalmio::test
