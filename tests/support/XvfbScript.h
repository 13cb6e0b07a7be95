// Runs a bash script that drives the program on its own Xvfb server (xvfb-run), with the
// given variables in its environment. The script's exit status names the step that failed.
#pragma once

#include <QString>

#include <utility>
#include <vector>

#include "Process.h"

struct XvfbScriptResult {
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

inline XvfbScriptResult RunXvfbScript(const QString& script, const std::vector<std::pair<QString, QString>>& vars,
                                      int timeoutMs)
{
    kalmio::test::Command run({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "bash", "-c", script.toStdString()});
    for (const auto& [name, value] : vars) run.env[name.toStdString()] = value.toStdString();
    run.timeoutMs = timeoutMs;
    const kalmio::test::ProcessResult ended = kalmio::test::Run(std::move(run));
    XvfbScriptResult r;
    r.finished = !ended.timedOut;
    r.exitCode = ended.status;
    r.errors = QString::fromLocal8Bit(ended.err);
    return r;
}
