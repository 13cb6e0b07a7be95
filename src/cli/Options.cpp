/*
 * Reads a subcommand's arguments against its option table and writes its help and usage-error
 * texts. ParseArguments walks argv once and sorts each word into positional arguments, switches or
 * values by looking its name up in CommandInfo::Options. ParsedArguments::Has and Value then
 * answer questions about that result. HelpText and UsageError both build on UsageLine, so the
 * synopsis reads the same in both.
 */
#include "cli/Options.h"

#include <algorithm>
#include <cstdio>

namespace kalmio::cli {

bool ParsedArguments::Has(const std::string& name) const
{
    // A name counts as given whether it was a switch or a value option, so Has("--port") is true
    // after "--port=3".
    return std::find(Switches.begin(), Switches.end(), name) != Switches.end() || Values.count(name) > 0;
}

std::optional<std::string> ParsedArguments::Value(const std::string& name) const
{
    const auto it = Values.find(name);
    // An absent option gives nullopt, which is distinct from an empty value: "--save=" gives "".
    if (it == Values.end()) return std::nullopt;
    return it->second;
}

std::optional<ParsedArguments> ParseArguments(const CommandInfo& command, int argc, char** argv,
                                              std::string& problem)
{
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Words shorter than two characters, such as "-", are positional. So is every word after
        // "--": "-- -x" gives the positional "-x".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.Positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Help is checked before the table lookup, so it works for every command without a table
        // entry.
        if (arg == "--help" || arg == "-h") {
            parsed.Help = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        // With no '=', find returns npos and substr takes the whole word as the name.
        const std::string name = arg.substr(0, equals);
        const auto option = std::find_if(command.Options.begin(), command.Options.end(),
                                          [&](const OptionInfo& o) { return o.Name == name; });
        // A switch written with "=value", such as "--verbose=1", is reported as an unknown option,
        // and the message quotes the whole word.
        if (option == command.Options.end() || (equals != std::string::npos && option->ValueName.empty())) {
            problem = "unknown option " + arg;
            return std::nullopt;
        }
        if (option->ValueName.empty()) {
            parsed.Switches.push_back(name);
        } else if (equals != std::string::npos) {
            parsed.Values[name] = arg.substr(equals + 1);
        } else if (i + 1 < argc) {
            // The next word is taken even if it starts with '-': "--save --port" stores "--port"
            // as the value of --save.
            parsed.Values[name] = argv[++i];
        } else {
            // This is reached when a value option is the last word, e.g. "--save needs a file
            // name".
            problem = name + " needs " + option->Needs;
            return std::nullopt;
        }
    }
    return parsed;
}

std::string UsageLine(const CommandInfo& command) { return "kalmio-cli " + command.Synopsis; }

std::string HelpText(const CommandInfo& command)
{
    std::string text = "Usage: " + UsageLine(command) + "\n\n" + command.Description + "\n\nOptions:\n";
    for (const OptionInfo& o : command.Options) {
        std::string head = "  " + o.Name + (o.ValueName.empty() ? "" : " " + o.ValueName);
        // The help text starts in column 22; its further lines are indented alike.
        std::size_t start = 0;
        bool first = true;
        // Using <= makes an empty Help still give one line. For Help "a\nb": start 0 gives end 1
        // and "a"; start 2 gives end 3 (npos clamped to size) and "b"; start 4 exceeds 3 and the
        // loop stops.
        while (start <= o.Help.size()) {
            const std::size_t end = std::min(o.Help.find('\n', start), o.Help.size());
            // A short head is padded to column 22. "  --capture-raw FILE" is 20 characters and
            // gets 2 spaces. A head of 22 or more characters gets its own line, and the help
            // starts below it.
            if (first && head.size() < 22) {
                text += head + std::string(22 - head.size(), ' ');
            } else {
                if (first) text += head + "\n";
                text += std::string(22, ' ');
            }
            text += o.Help.substr(start, end - start) + "\n";
            first = false;
            start = end + 1;
        }
    }
    // The built-in help option is appended after the table in the same layout, since it has no
    // OptionInfo.
    text += "  -h, --help          show this text\n";
    if (!command.Notes.empty()) text += "\n" + command.Notes + "\n";
    return text;
}

int UsageError(const CommandInfo& command, const std::string& problem)
{
    const std::string text = "kalmio-cli: " + problem + "\nUsage: " + UsageLine(command) +
                             "\nTry \"kalmio-cli " + command.Name + " --help\".\n";
    std::fputs(text.c_str(), stderr);
    // Exit status 2 marks a usage error for every command.
    return 2;
}

}  // namespace kalmio::cli
