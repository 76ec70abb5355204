#pragma once
// Outside programs run with an argument vector (never through a shell), waited for with a time limit.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korval {

// The result of one outside program run.
struct ProgramRun {
    bool finished = false;   // started, ended by itself in time and exited with 0
    QByteArray output;       // standard output
    QString error;           // why not, with the program's standard error
};

// Runs a program with an argument vector (never through a shell) and waits at most `timeout_ms`.
ProgramRun run_program(const QString& program, const QStringList& arguments, int timeout_ms);

}  // namespace korval
