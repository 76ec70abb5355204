#pragma once
// Text of legacy Word (".doc") documents through an outside converter: antiword, or catdoc when
// antiword cannot read the file.

#include <QString>
#include <QStringList>

namespace korval {

// How long one converter may take before it is stopped.
inline constexpr int DOC_CONVERTER_TIMEOUT_MS = 120000;

// The UTF-8 text of the document. Throws DocumentError when neither converter gives it.
QString doc_text(const QString& path);

// The result of one outside program run.
struct ProgramRun {
    bool finished = false;   // started, ended by itself in time and exited with 0
    QByteArray output;       // standard output
    QString error;           // why not, with the program's standard error
};

// Runs a program with an argument vector (never through a shell) and waits at most `timeout_ms`.
ProgramRun run_program(const QString& program, const QStringList& arguments, int timeout_ms);

}  // namespace korval
