/*
 * Checks the two context-menu texts for the desktop shell. The registry test generates text for an
 * install folder containing a blank. It looks for each expected line at or after the previous
 * match, so the order is fixed but other lines may come between. It then counts separators and
 * multi-select keys per section. The desktop-entry test checks the action list, two action bodies
 * with their start codes, and the total number of actions.
 */
#include "app_shell/context_menu_registration.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace korval;

TEST(ContextMenu, RegistryTextHoldsEveryKeyAndValue) {
    const QString text = registry_registration_text("C:/Program Files/Korval", "QZR.exe");
    // Splitting on CRLF means the generator must use Windows line endings. With bare LF the text
    // stays one line and the header check fails.
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.first(), "Windows Registry Editor Version 5.00");
    // Expected paths have doubled backslashes, as registry strings escape them, and the forward
    // slashes of the install folder must come out as backslashes.
    const QString exe = R"x(C:\\Program Files\\Korval\\QZR.exe)x";
    const QString si = R"x(C:\\Program Files\\Korval\\singleinstance.exe)x";
    const QString r = R"x([HKEY_CURRENT_USER\Software\Classes\)x";
    const QStringList expected = {
        R"x([-HKEY_CURRENT_USER\Software\Classes\*\shell\QZR])x",
        R"x([-HKEY_CURRENT_USER\Software\Classes\directory\shell\QZR])x",
        r + R"x(*\shell\QZR])x",
        R"x("MultiSelectModel"="Player")x",
        R"x("subcommands"="")x",
        R"x("Icon"="\")x" + exe + R"x(\",0")x",
        r + R"x(*\shell\QZR\shell\process_files_lists])x",
        R"x("MUIVerb"="Поиск пересечений со словарями")x",
        r + R"x(*\shell\QZR\shell\process_files_lists\command])x",
        R"x(@="\")x" + si + R"x(\" \"%1\" \")x" + exe + R"x(\" $files 0")x",
        r + R"x(*\shell\QZR\shell\process_files_no_lists])x",
        R"x("MUIVerb"="Поиск пересечений в документах")x",
        R"x("CommandFlags"=dword:00000040)x",
        R"x(@="\")x" + si + R"x(\" \"%1\" \")x" + exe + R"x(\" $files 1")x",
        R"x("MUIVerb"="Извлечь только объекты и реквизиты (до 100 файлов)")x",
        R"x(@="\")x" + si + R"x(\" \"%1\" \")x" + exe + R"x(\" $files 2")x",
        R"x("MUIVerb"="Первая проверка по объектам и реквизитам (до 100 файлов)")x",
        R"x(@="\")x" + si + R"x(\" \"%1\" \")x" + exe + R"x(\" $files 5")x",
        R"x("MUIVerb"="Извлечь текст из документов")x",
        R"x(@="\")x" + si + R"x(\" \"%1\" \")x" + exe + R"x(\" $files 3")x",
        r + R"x(*\shell\QZR\shell\draw_empty_graph])x",
        R"x("MUIVerb"="Открыть пустую схему")x",
        R"x(@="\")x" + exe + R"x(\" \"\" 4")x",
        r + R"x(directory\shell\QZR])x",
        R"x("MultiSelectModel"="Single")x",
        r + R"x(directory\shell\QZR\shell\process_files_lists])x",
        r + R"x(directory\shell\QZR\shell\process_files_no_lists])x",
        r + R"x(directory\shell\QZR\shell\process_files_objects])x",
        R"x("MUIVerb"="Извлечь только объекты и реквизиты")x",
        r + R"x(directory\shell\QZR\shell\check_files_objects])x",
        R"x("MUIVerb"="Первая проверка по объектам и реквизитам")x",
        r + R"x(directory\shell\QZR\shell\check_files_objects\command])x",
    };
    // Every expected line appears, in this order.
    int at = 0;
    for (const QString& line : expected) {
        // indexOf searches from `at` and returns -1 when the line does not occur later. `at` then
        // moves past the match, so a line can't satisfy two entries.
        const int found = lines.indexOf(line, at);
        ASSERT_GE(found, 0) << "missing after line " << at << ": " << line.toStdString();
        at = found + 1;
    }
    // Folders get neither the text export nor the empty graph, and only one separator.
    EXPECT_FALSE(text.contains(R"x(directory\shell\QZR\shell\recognize_text)x"));
    EXPECT_FALSE(text.contains(R"x(directory\shell\QZR\shell\draw_empty_graph)x"));
    // Everything before the folder key counts as the file section. The file section must hold
    // three CommandFlags lines and the folder section one.
    const int folder_start = text.indexOf(r + R"x(directory\shell\QZR])x");
    EXPECT_EQ(text.mid(folder_start).count("CommandFlags"), 1);
    EXPECT_EQ(text.left(folder_start).count("CommandFlags"), 3);
    EXPECT_EQ(text.mid(folder_start).count("MultiSelectModel"), 1);
}

TEST(ContextMenu, DesktopEntryHasSixActionsWithStartCodes) {
    // The blank in the path checks that every Exec line quotes the program.
    const QString text = desktop_entry_text("/opt/kor val/korval");
    EXPECT_TRUE(text.contains("Actions=process_files_lists;process_files_no_lists;process_files_objects;"
                              "check_files_objects;recognize_text;draw_empty_graph;\n"));
    EXPECT_TRUE(text.contains("[Desktop Action recognize_text]\nName=Извлечь текст из документов\n"
                              "Exec=\"/opt/kor val/korval\" %F 3\n"));
    EXPECT_TRUE(text.contains("[Desktop Action draw_empty_graph]\nName=Открыть пустую схему\n"
                              "Exec=\"/opt/kor val/korval\" \"\" 4\n"));
    // Exactly six action sections, matching the six names in the Actions list.
    EXPECT_EQ(text.count("[Desktop Action "), 6);
}
