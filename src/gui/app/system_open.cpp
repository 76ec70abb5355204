/*
 * Hands a document to the program the system associates with it. On Windows the desktop services
 * call answers at once. Elsewhere xdg-open runs as a child process, and a failure to start or a
 * non-zero or abnormal exit becomes the reason passed to `failed`, with details logged.
 */
#include "app/system_open.h"

#include "app_shell/logger.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace korval {

void open_with_system(const QString& path, std::function<void(const QString& reason)> failed) {
#ifdef Q_OS_WIN
    // openUrl reports failure synchronously, so `failed` runs before this function returns.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        failed(QStringLiteral("Система не нашла программу для открытия этого документа."));
#else
    // xdg-open says by its exit code whether the document could be opened. The process object is
    // deleted when the opener ends, never before: deleting it would end the program it started.
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({path});
    opener->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, failed](QProcess::ProcessError error) {
        // Other errors, such as a crash, are also followed by `finished` with an abnormal status
        // and are reported there, so `failed` is called once per run.
        if (error != QProcess::FailedToStart) return;
        log().error("Cannot start xdg-open: " + opener->errorString().toStdString());
        failed(QStringLiteral("Программа открытия документов (xdg-open) не найдена."));
        opener->deleteLater();
    });
    QObject::connect(opener, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), opener,
                     [opener, failed](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) {
                             // Standard output goes to the null device, so only standard error can
                             // carry the reason; when it is empty, the exit code is quoted
                             // instead.
                             const QString reason = QString::fromLocal8Bit(opener->readAllStandardError()).trimmed();
                             log().error("xdg-open failed with code " + std::to_string(code) + ": " + reason.toStdString());
                             failed(reason.isEmpty() ? QStringLiteral("Код завершения xdg-open: %1").arg(code) : reason);
                         }
                         opener->deleteLater();
                     });
    opener->start();
#endif
}

}  // namespace korval
