// Where the inspection archive is: an SQLite file on this desk (the default, archive.sqlite
// in the program folder) or a PostgreSQL database a team shares. Text is UTF-8.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace kalmio::archive {

struct Location {
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    std::string path;  // Sqlite: the file
    // Postgres: what is given; what is left out libpq takes from PGHOST, PGPORT, PGUSER,
    // PGDATABASE (and the password from PGPASSWORD or ~/.pgpass).
    std::string host, user, database;
    int port = -1;
    std::map<std::string, std::string> options;  // further libpq keywords (sslmode, ...)

    // How the archive is named in messages and settings: the file, or
    // "postgresql://user@host:port/db". Never holds a password.
    std::string Display() const;
};

// Reads what --database, KALMIO_DATABASE or the settings hold:
//   postgresql://[user@][host][:port][/db][?key=value&...]  (also postgres://)
//   a libpq key=value string: "host=... dbname=... user=..."
//   sqlite:PATH, or a plain file path.
// A password in the text is refused: it would be visible in the process list and the shell
// history; passwords come from ~/.pgpass, PGPASSWORD or the prompt.
std::optional<Location> ParseLocation(const std::string& text, std::string& problem);

// The archive to use: `given` (from --database or the settings) when not empty, else
// $KALMIO_DATABASE when set and not empty, else archive.sqlite in the program folder.
std::optional<Location> ResolveLocation(const std::string& given, std::string& problem);

}  // namespace kalmio::archive
