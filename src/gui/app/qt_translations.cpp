/*
 * Looks for the Russian Qt catalogue in the folders from qt_translation_folders, in order, and
 * installs the first one that loads, as a translator owned by the application.
 */
#include "app/qt_translations.h"

#include "app_shell/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace korval {

namespace {
const QString CATALOGUE = QStringLiteral("qtbase_ru.qm");
}  // namespace

QStringList qt_translation_folders(const QString& program_folder) {
    return {QDir(program_folder).filePath("translations"), program_folder,
            QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
}

QString install_qt_translations(const QString& program_folder) {
    auto* application = QCoreApplication::instance();
    // Without an application object there is nothing to own or install a translator, so the result
    // is empty.
    if (!application) return {};
    for (const QString& folder : qt_translation_folders(program_folder)) {
        const QString path = QDir(folder).filePath(CATALOGUE);
        if (!QFileInfo(path).isFile()) continue;
        auto* translator = new QTranslator(application);
        if (translator->load(path) && QCoreApplication::installTranslator(translator)) return path;
        // A file that exists but fails to load or install is dropped, and the search goes on to
        // the next folder.
        delete translator;
        log().warning("Cannot load the Qt translations " + path.toStdString());
    }
    // Also reached when every catalogue that was found failed to load.
    log().warning("Qt translations " + CATALOGUE.toStdString() + " not found: the standard dialogs stay in English");
    return {};
}

}  // namespace korval
