#pragma once
// Qt's own texts (file dialogs, standard buttons) in Russian, to match the rest of the interface.

#include <QString>
#include <QStringList>

namespace korval {

// Where Qt's Russian catalogue is looked for, in order: beside the program (where the Windows
// package puts it, in "translations" or the folder itself), then Qt's own translations folder.
QStringList qt_translation_folders(const QString& program_folder);

// Installs the first catalogue found into the application; returns its path, empty when none was
// found (the dialogs then stay in English, and the log says so).
QString install_qt_translations(const QString& program_folder);

}  // namespace korval
