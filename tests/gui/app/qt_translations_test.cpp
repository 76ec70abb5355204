// Qt's own dialogs speak Russian: the catalogue beside the program wins, Qt's own folder is next.

#include "app/qt_translations.h"

#include "support/test_support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace korval;

namespace {

// Undoes install_qt_translations between steps. Every QTranslator that is a child of the
// application is detached and deleted, so the next cancel_text reads Qt's untranslated text.
void remove_translators() {
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// A non-native dialog is needed so that Qt's own button box exists and can be found. An empty
// string comes back if no box or Cancel button is found.
QString cancel_text() {
    QFileDialog dialog(nullptr, "Выберите директорию с документами");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    return buttons && buttons->button(QDialogButtonBox::Cancel) ? buttons->button(QDialogButtonBox::Cancel)->text()
                                                                 : QString();
}

}  // namespace

TEST(QtTranslations, FileDialogsSpeakRussianWithTheCatalogueBesideTheProgramFirst) {
    const QString system = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm";
    ASSERT_TRUE(QFile::exists(system)) << "scripts/setup installs Qt's translations";
    // With no translator installed, the dialog speaks English.
    EXPECT_EQ(cancel_text(), "Cancel");

    test::ScratchDir program;
    // The scratch program folder has no translations subfolder yet, so the catalogue from Qt's own
    // translations path is taken and its path returned.
    EXPECT_EQ(install_qt_translations(program.path()), system);
    EXPECT_EQ(cancel_text(), "Отмена");
    remove_translators();

    // The Windows package puts the catalogue beside the program: that one is taken.
    QDir().mkpath(program.file("translations"));
    // A copy of Qt's catalogue is enough, since only the chosen path is checked.
    ASSERT_TRUE(QFile::copy(system, program.file("translations/qtbase_ru.qm")));
    EXPECT_EQ(install_qt_translations(program.path()), program.file("translations/qtbase_ru.qm"));
    EXPECT_EQ(cancel_text(), "Отмена");
    remove_translators();
}
