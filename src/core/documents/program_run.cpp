/*
 * Runs one outside program with its arguments passed directly, waiting up to timeout_ms for it to
 * start and then up to timeout_ms again for it to end, so the total wait can reach twice the
 * limit. Standard output and standard error are read on separate channels: standard output becomes
 * `output`, and standard error appears only inside the error text when the program fails.
 * `finished` is set only after a normal exit with code 0.
 */
#include "documents/program_run.h"

#include <QProcess>

namespace korval {

ProgramRun run_program(const QString& program, const QStringList& arguments, int timeout_ms)
{
    ProgramRun run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeout_ms)) {
        run.error = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return run;
    }
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        // Gives the killed process up to 5 s to end before the QProcess goes out of scope.
        process.waitForFinished(5000);
        // Integer division truncates, so a limit of 1500 ms is reported as 1 s.
        run.error = QStringLiteral("%1 did not finish within %2 s").arg(program).arg(timeout_ms / 1000);
        return run;
    }
    run.output = process.readAllStandardOutput();
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // A crash counts as a failure even when the exit code reads 0.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        run.error = QStringLiteral("%1 failed with code %2: %3").arg(program).arg(process.exitCode()).arg(errors);
        return run;
    }
    run.finished = true;
    return run;
}

}  // namespace korval
