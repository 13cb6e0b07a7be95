// kalmio-cli evaluate --accept RULE: the acceptance verdict after the evaluation text.
#pragma once

#include <optional>
#include <string>

#include "cli/CliHost.h"
#include "cli/Options.h"
#include "core/acceptance/Acceptance.h"
#include "core/data/Workspace.h"

namespace kalmio::cli {

extern const OptionInfo kAcceptOption;

// The rule of --accept when one is given. False (after the usage message, `status` = 2)
// when the rule text is not valid.
bool ReadAcceptOption(const CommandInfo& command, const ParsedArguments& args,
                      std::optional<AcceptanceRule>& rule, int& status);

// After FinishEvaluation returned `status`: a blank line and the verdict lines on standard
// output, and the exit status — `status` where it is not 0, else 7 for FAIL, 2 when the
// rule cannot be applied to the set's readings. A set the evaluation refused gets no verdict.
int FinishAcceptance(const Workspace& ws, const CliHost& host, const AcceptanceRule& rule, int status);

}  // namespace kalmio::cli
