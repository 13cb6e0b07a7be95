// Runs a bash script that drives the program on its own Xvfb server (xvfb-run), with the
// given variables in its environment. The script's exit status names the step that failed.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <utility>
#include <vector>

struct XvfbScriptResult {
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

inline XvfbScriptResult RunXvfbScript(const QString& script, const std::vector<std::pair<QString, QString>>& vars,
                                      int timeoutMs)
{
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : vars) env.insert(name, value);
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                           QStringLiteral("-screen 0 1280x1024x24"), QStringLiteral("bash"),
                                           QStringLiteral("-c"), script});
    XvfbScriptResult r;
    r.finished = run.waitForFinished(timeoutMs);
    if (!r.finished) run.kill();
    r.exitCode = run.exitCode();
    r.errors = QString::fromLocal8Bit(run.readAllStandardError());
    return r;
}
