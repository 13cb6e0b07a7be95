/*
 * Reads the --accept option and, after an evaluation, prints the acceptance verdict and picks the
 * exit status. ReadAcceptOption runs before evaluating, so a bad rule ends the command first.
 * FinishAcceptance runs afterwards with that evaluation's status.
 */
#include "cli/Accept.h"

#include "core/base/Encoding.h"

namespace kalmio::cli {

const OptionInfo kAcceptOption{
    "--accept", "RULE", "a rule",
    "judge the readings by RULE and print the verdict after the evaluation:\n"
    "  iso19840:NDFT[:max=M][:rough=none|fine|medium|coarse][:area=A]\n"
    "  imo9010:NDFT\n"
    "  sspc-pa2:MIN:MAX[:level=1..5][:spot=K]   (K at least 3)\n"
    "  cp   (Cp and Cpk over the tolerances, --low and --high or the file's)\n"
    "figures in the unit of the readings, the area in square metres"};

bool ReadAcceptOption(const CommandInfo& command, const ParsedArguments& args,
                      std::optional<AcceptanceRule>& rule, int& status)
{
    // Without --accept the result is true and `rule` is left as it was.
    const std::optional<std::string> text = args.Value(kAcceptOption.Name);
    if (!text) return true;
    std::string problem;
    rule = ParseAcceptanceRule(*text, problem);
    if (rule) return true;
    status = UsageError(command, "--accept " + *text + ": " + Cp1252ToUtf8(problem) + ".");
    return false;
}

int FinishAcceptance(const Workspace& ws, const CliHost& host, const AcceptanceRule& rule, int status)
{
    // FormsShown false means the evaluation produced no forms; the status is kept and no verdict
    // is printed.
    if (!host.FormsShown()) {
        Complain("kalmio-cli: no acceptance verdict: the set holds fewer than two readings.");
        return status;
    }
    const AcceptanceResult result = Judge(rule, AcceptanceInputOf(ws.Set()));
    // The evaluation text as it stands, a blank line, the verdict.
    std::string text = CRLF;
    for (const std::string& line : AcceptanceVerdictLines(result)) text += line + CRLF;
    WriteTerminalText(text);
    // The verdict lines are printed even when the evaluation failed. The status is then chosen in
    // this order: a nonzero evaluation status wins, then 2 for a rule problem, then 7 for Fail,
    // else 0.
    if (status != 0) return status;
    if (!result.Problem.empty()) {
        Complain("kalmio-cli: --accept: " + Cp1252ToUtf8(result.Problem) + ".");
        return 2;
    }
    return result.Verdict == AcceptanceVerdict::Fail ? 7 : 0;
}

}  // namespace kalmio::cli
