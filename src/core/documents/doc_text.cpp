/*
 * Reads the text of legacy Word documents by running antiword and, when it fails or is absent,
 * catdoc. find_program prefers a copy in program_folder() over one on the system path. run_program
 * starts the process with an argument list and the same timeout for starting and for finishing. It
 * returns a ProgramRun whose finished flag is set only on a normal exit with code 0. doc_text
 * gathers each converter's failure and throws DocumentError naming all of them when neither gives
 * text.
 */
#include "documents/doc_text.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "documents/document_error.h"

namespace korval {

namespace {

// A converter shipped beside the program comes first, then the system's.
QString find_program(const QString& name)
{
    const QString bundled = QStandardPaths::findExecutable(name, {program_folder()});
    // An empty result means no copy beside the program, so the PATH search decides; an empty
    // string from it means the converter is absent.
    return bundled.isEmpty() ? QStandardPaths::findExecutable(name) : bundled;
}

}  // namespace

ProgramRun run_program(const QString& program, const QStringList& arguments, int timeout_ms)
{
    ProgramRun run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QIODevice::ReadOnly);
    // The timeout counts separately for starting and for finishing, so one run can take up to
    // twice timeout_ms plus the five seconds after a kill.
    if (!process.waitForStarted(timeout_ms)) {
        run.error = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return run;
    }
    if (!process.waitForFinished(timeout_ms)) {
        // A run past its time is killed and waited on for at most five seconds, and any output it
        // gave is dropped.
        process.kill();
        process.waitForFinished(5000);
        // The seconds are truncated by integer division: with DOC_CONVERTER_TIMEOUT_MS = 120000
        // the message says 120 s.
        run.error = QStringLiteral("%1 did not finish within %2 s").arg(program).arg(timeout_ms / 1000);
        return run;
    }
    // Output is stored even when the exit check below fails; doc_text uses it only when finished
    // is set.
    run.output = process.readAllStandardOutput();
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // A crash or a nonzero exit code is a failure even when the program wrote output.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        run.error = QStringLiteral("%1 failed with code %2: %3").arg(program).arg(process.exitCode()).arg(errors);
        return run;
    }
    run.finished = true;
    return run;
}

QString doc_text(const QString& path)
{
    // An absolute path cannot be taken for an option of the converter. "-w" in catdoc keeps each
    // paragraph on one line, as antiword does with "-w 0".
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // A missing file is reported before any converter is searched for or run.
    if (!QFileInfo(file).isFile())
        throw DocumentError(QStringLiteral("no such document: %1").arg(path).toStdString());

    QStringList failures;
    // "-w 0": no line wrapping, which would split tokens such as "e-mail" or "307-63-31" at hyphens.
    const QString antiword = find_program(QStringLiteral("antiword"));
    if (!antiword.isEmpty()) {
        const ProgramRun run = run_program(antiword, {QStringLiteral("-w"), QStringLiteral("0"), QStringLiteral("-m"),
                                                      QStringLiteral("UTF-8.txt"), file},
                                           DOC_CONVERTER_TIMEOUT_MS);
        // The "-m UTF-8.txt" argument asks antiword for UTF-8 output, hence fromUtf8.
        if (run.finished)
            return QString::fromUtf8(run.output);
        failures << run.error;
        // Only antiword's failure is logged here; catdoc's goes only into the exception.
        log().debug(percent_format("antiword cannot read %s: %s", {path.toStdString(), run.error.toStdString()}));
    } else {
        failures << QStringLiteral("antiword is not installed");
    }
    const QString catdoc = find_program(QStringLiteral("catdoc"));
    if (!catdoc.isEmpty()) {
        const ProgramRun run = run_program(catdoc, {QStringLiteral("-w"), QStringLiteral("-d"), QStringLiteral("utf-8"), file},
                                           DOC_CONVERTER_TIMEOUT_MS);
        if (run.finished)
            return QString::fromUtf8(run.output);
        failures << run.error;
    } else {
        failures << QStringLiteral("catdoc is not installed");
    }
    // Every reason is joined, e.g. "antiword is not installed; catdoc is not installed" when
    // neither is found.
    throw DocumentError(QStringLiteral("cannot convert %1 to text: %2").arg(path, failures.join(QStringLiteral("; ")))
                            .toStdString());
}

}  // namespace korval
