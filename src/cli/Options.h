// The command line of kalmio-cli's subcommands: each names its options in a table, from
// which the arguments are read and its --help text is written.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kalmio::cli {

struct OptionInfo {
    std::string Name;       // "--low"
    std::string ValueName;  // "X"; empty for a switch
    std::string Needs;      // what a missing value is called: "a value", "a file name"
    std::string Help;       // one or more lines, without the indentation
};

struct CommandInfo {
    std::string Name;         // "evaluate"
    std::string Synopsis;     // the usage line after "kalmio-cli "
    std::string Summary;      // what the command does, for `kalmio-cli --help`
    std::string Description;  // the text after the usage line
    std::vector<OptionInfo> Options;
    std::string Notes;        // after the options: signals, exit statuses
};

struct ParsedArguments {
    bool Help = false;
    std::map<std::string, std::string> Values;  // value options given, by name (the last wins)
    std::vector<std::string> Switches;           // switches given
    std::vector<std::string> Positional;

    bool Has(const std::string& name) const;
    std::optional<std::string> Value(const std::string& name) const;
};

// Reads argv[1..argc) (argv[0] is the subcommand). "--name=value" and "--name value" both
// give a value; "--" ends the options; "-" alone is an argument (standard input). Returns
// nothing and sets `problem` on an unknown option or a missing value.
std::optional<ParsedArguments> ParseArguments(const CommandInfo& command, int argc, char** argv,
                                              std::string& problem);

// "Usage: kalmio-cli SYNOPSIS", the description, the options and the notes.
std::string HelpText(const CommandInfo& command);
// "kalmio-cli SYNOPSIS".
std::string UsageLine(const CommandInfo& command);

// Writes "kalmio-cli: PROBLEM" and the command's usage to stderr; returns 2.
int UsageError(const CommandInfo& command, const std::string& problem);

}  // namespace kalmio::cli
