#include <filesystem>
#include "archive/Location.h"

#include <cctype>
#include <cstdlib>

#include "core/ProgramFolder.h"

namespace kalmio::archive {

namespace {

// True when `s` begins with `prefix`: rfind starting at 0 can only match at position 0, so a later
// occurrence never counts.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The value of one hex digit in either case, e.g. 'B' gives 11; -1 for any other character.
int FromHex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Undoes %XX escapes and keeps every other character as it is, '+' included. Returns nothing when
// a '%' is not followed by two hex digits, as in "a%4" or "a%zz"; "a%2Fb" gives "a/b".
std::optional<std::string> PercentDecode(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Two more characters must follow the '%': in "a%4" (size 3), the '%' at i = 1 gives i + 2
        // = 3, which reaches the end.
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = FromHex(s[i + 1]), lo = FromHex(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Digits only, one to five of them, with a value from 1 to 65535: "5432" is taken, but "0",
// "70000", "+1" and "" are not. The length limit keeps atoi within int range.
bool ReadPort(const std::string& text, int& port)
{
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    port = std::atoi(text.c_str());
    return port > 0 && port < 65536;
}

const char* const kPasswordRefused =
    "a password is not taken in the database name (it would be visible to others); "
    "put it in ~/.pgpass or PGPASSWORD, or enter it when asked";

// Applies one libpq keyword; false with `problem` set when it cannot be taken.
bool Apply(Location& l, const std::string& key, const std::string& value, std::string& problem)
{
    // Checked before any other keyword, so neither a URL query nor a keyword string can carry a
    // password or a password file.
    if (key == "password" || key == "passfile") {
        problem = kPasswordRefused;
        return false;
    }
    // hostaddr lands in the same field as host, so whichever of the two comes later wins.
    if (key == "host" || key == "hostaddr") l.host = value;
    else if (key == "user") l.user = value;
    else if (key == "dbname") l.database = value;
    else if (key == "port") {
        if (!ReadPort(value, l.port)) {
            problem = "the port \"" + value + "\" is not a port number";
            return false;
        }
    } else {
        // Any other key must be letters, digits and '_' only. It is not checked against the
        // keywords libpq knows.
        for (char c : key) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
                problem = "\"" + key + "\" is not a connection keyword";
                return false;
            }
        }
        // The driver joins the options with blanks and reads ';' as a separator: a value
        // holding either would change what else is set.
        for (char c : value) {
            if (c == ';' || c == ' ' || c == '\'' || c == '\\') {
                problem = "the value of " + key + " holds a character that is not taken here";
                return false;
            }
        }
        // A repeated key keeps its last value.
        l.options[key] = value;
    }
    return true;
}

std::optional<Location> ParseUrl(const std::string& text, std::string& problem)
{
    Location l;
    l.kind = Location::Kind::Postgres;
    std::string rest = text.substr(text.find("://") + 3);
    std::string query;
    // The query is cut off first, so a '/' or '@' inside it is not taken for a path or a user.
    if (const auto q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest.erase(q);
    }
    std::string authority = rest, path;
    if (const auto slash = rest.find('/'); slash != std::string::npos) {
        authority = rest.substr(0, slash);
        path = rest.substr(slash + 1);
    }
    // The last '@' ends the user part, so "a@b@host" gives user "a@b" and host "host".
    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        const std::string userinfo = authority.substr(0, at);
        authority.erase(0, at + 1);
        // Any ':' in the user part means a user:password pair, which is refused even when the
        // password is empty.
        if (userinfo.find(':') != std::string::npos) {
            problem = kPasswordRefused;
            return std::nullopt;
        }
        const auto user = PercentDecode(userinfo);
        if (!user) {
            problem = "the user name is not readable";
            return std::nullopt;
        }
        l.user = *user;
    }
    std::string hostPart = authority;
    // A bracketed IPv6 literal: its colons are not ports, so only a ':' right after ']' may start
    // the port, and "[::1]x" is refused.
    if (!hostPart.empty() && hostPart.front() == '[') {
        const auto close = hostPart.find(']');
        if (close == std::string::npos) {
            problem = "the host is not readable";
            return std::nullopt;
        }
        l.host = hostPart.substr(1, close - 1);
        hostPart.erase(0, close + 1);
        if (!hostPart.empty() && (hostPart.front() != ':' || !ReadPort(hostPart.substr(1), l.port))) {
            problem = "the port is not a port number";
            return std::nullopt;
        }
    } else {
        // Otherwise the last ':' starts the port: "db.local:6543" gives port 6543, while
        // "db.local:" with no digits is refused.
        if (const auto colon = hostPart.rfind(':'); colon != std::string::npos) {
            if (!ReadPort(hostPart.substr(colon + 1), l.port)) {
                problem = "the port \"" + hostPart.substr(colon + 1) + "\" is not a port number";
                return std::nullopt;
            }
            hostPart.erase(colon);
        }
        const auto host = PercentDecode(hostPart);
        if (!host) {
            problem = "the host is not readable";
            return std::nullopt;
        }
        l.host = *host;
    }
    // An empty path gives an empty database name.
    const auto db = PercentDecode(path);
    if (!db) {
        problem = "the database name is not readable";
        return std::nullopt;
    }
    l.database = *db;
    std::size_t start = 0;
    // Pairs are split on '&'. Empty pairs, as in "a=1&&b=2", are skipped, and a key without '='
    // gets an empty value. Both sides are decoded before Apply sees them.
    while (start < query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        const auto key = PercentDecode(pair.substr(0, eq));
        const auto value = PercentDecode(eq == std::string::npos ? "" : pair.substr(eq + 1));
        if (!key || !value) {
            problem = "a connection parameter is not readable";
            return std::nullopt;
        }
        if (!Apply(l, *key, *value, problem)) return std::nullopt;
    }
    return l;
}

// "key=value key='quoted value' ..." as libpq reads it.
std::optional<Location> ParseKeywords(const std::string& text, std::string& problem)
{
    Location l;
    l.kind = Location::Kind::Postgres;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    // Each round reads a key, optional blanks, '=', optional blanks and a value: "host = db1
    // port=5433" gives host db1 and port 5433. A key with no '=' after it, as in "host db1", is
    // refused.
    for (skipBlanks(); i < text.size(); skipBlanks()) {
        std::string key;
        while (i < text.size() && text[i] != '=' && !std::isspace(static_cast<unsigned char>(text[i]))) key += text[i++];
        skipBlanks();
        if (i >= text.size() || text[i] != '=') {
            problem = "\"" + key + "\" has no value (key=value)";
            return std::nullopt;
        }
        ++i;
        skipBlanks();
        std::string value;
        // Inside quotes a backslash takes the next character literally and a quote ends the value,
        // so 'it\'s here' gives it's here with its blank kept. An unquoted value runs to the next
        // blank.
        if (i < text.size() && text[i] == '\'') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    value += text[i + 1];
                    i += 2;
                } else if (text[i] == '\'') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += text[i++];
                }
            }
            if (!closed) {
                problem = "a quoted value is not closed";
                return std::nullopt;
            }
        } else {
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) value += text[i++];
        }
        if (!Apply(l, key, value, problem)) return std::nullopt;
    }
    return l;
}

}  // namespace

std::string Location::Display() const
{
    if (kind == Kind::Sqlite) return path;
    std::string text = "postgresql://";
    if (!user.empty()) text += user + "@";
    text += host;
    if (port > 0) text += ":" + std::to_string(port);
    text += "/" + database;
    return text;
}

// Empty text is refused, and so is "sqlite:" with nothing after it.
std::optional<Location> ParseLocation(const std::string& text, std::string& problem)
{
    if (text.empty()) {
        problem = "the database is not named";
        return std::nullopt;
    }
    if (StartsWith(text, "postgresql://") || StartsWith(text, "postgres://")) return ParseUrl(text, problem);
    if (StartsWith(text, "sqlite:")) {
        Location l;
        // substr(7) drops the seven characters of "sqlite:".
        l.path = text.substr(7);
        if (l.path.empty()) {
            problem = "the SQLite file is not named";
            return std::nullopt;
        }
        return l;
    }
    // A libpq keyword string starts with a keyword and '='; a file name may hold '=' too,
    // but then it has no known keyword in front of it.
    for (const char* key : {"host=", "hostaddr=", "dbname=", "user=", "port=", "service=", "sslmode="}) {
        if (StartsWith(text, key) || text.find(std::string(" ") + key) != std::string::npos) return ParseKeywords(text, problem);
    }
    // Anything else is taken as an SQLite file path as written, with no check that it exists.
    Location l;
    l.path = text;
    return l;
}

std::optional<Location> ResolveLocation(const std::string& given, std::string& problem)
{
    // A given text that fails to parse is reported; the function does not fall back to the
    // environment variable or the default.
    if (!given.empty()) return ParseLocation(given, problem);
    // An empty KALMIO_DATABASE counts as unset.
    if (const char* env = std::getenv("KALMIO_DATABASE"); env && *env) return ParseLocation(env, problem);
    Location l;
    // The program folder is made on first use, as the other commands make it: a new
    // account's first `archive add` stores instead of failing to open the file.
    std::error_code ec;
    // Errors are held in ec and are not looked at here.
    std::filesystem::create_directories(ProgramFolder(), ec);
    l.path = (ProgramFolder() / "archive.sqlite").string();
    return l;
}

}  // namespace kalmio::archive
