/*
 * Builds the help text and decides early whether the program ends at once: help printed, an
 * unknown option refused, or the start goes on. The help joins fixed text, one line per start
 * code, and the help texts of the windowless search and of the financial analysis.
 */
#include "app/command_line.h"

#include "app_shell/start_codes.h"
#include "finance/finance_batch.h"
#include "search/batch_mode.h"

namespace korval {

namespace {

// What each start code does, in the words of the file manager's menu.
const char* code_label(StartMode mode) {
    // There is no default case, so the return after the switch gives "" for a value outside the
    // enumeration.
    switch (mode) {
    case StartMode::Process: return "Поиск пересечений со словарями (без кода — он же)";
    case StartMode::ProcessNoLists: return "Поиск пересечений в документах";
    case StartMode::ProcessAllObjects: return "Извлечь только объекты и реквизиты";
    case StartMode::ExtractText: return "Извлечь текст из документов (файл .txt рядом с каждым), затем выход";
    case StartMode::EmptyGraph: return "Открыть пустую схему";
    case StartMode::CheckAllObjects: return "Первая проверка по объектам и реквизитам";
    }
    return "";
}

}  // namespace

QString command_line_help() {
    QString text = QStringLiteral(
        "Использование:\n"
        "  korval [КОД] [ПУТЬ...]      окна программы; код и пути в любом порядке\n"
        "  korval --batch [параметры]  поиск без окон, результат в книгу Excel\n"
        "  korval --batch --finance ФАЙЛ|ПАПКА...  анализ финансовой отчетности без окон\n"
        "  korval --shell              командная оболочка графа на стандартном вводе\n"
        "  korval --help, -h           эта справка\n"
        "\n"
        "Коды запуска:\n");
    // One line per start code: the code, its menu label, then the mode's name in parentheses.
    for (const StartCode& code : application_start_codes())
        text += QStringLiteral("  %1  %2 (%3)\n").arg(QLatin1String(code.code), QString::fromUtf8(code_label(code.mode)),
                                                    QLatin1String(code.mode_name));
    text += QStringLiteral(
        "\n"
        "ПУТЬ: если первый путь — существующий файл, обрабатываются он и все следующие существующие\n"
        "файлы; иначе первый путь — папка документов.\n"
        "\n");
    text += QString::fromUtf8(batch_help_text());
    text += '\n' + QString::fromUtf8(finance_batch_help_text());
    text += QStringLiteral(
        "\n"
        "Командная оболочка: korval --shell читает команды построчно со стандартного ввода:\n"
        "  register ПУТЬ   документ на граф, его объекты в реестр \"реестр\"\n"
        "  exit            конец работы (так же, как конец ввода)\n"
        "На каждую строку программа отвечает \"Ready...\".\n");
    return text;
}

std::optional<int> answer_terminal_arguments(const QStringList& arguments, std::ostream& out, std::ostream& err,
                                             const std::function<bool(const QString&)>& exists) {
    // The modes are checked before help, so "--batch --help" goes on to the windowless search,
    // which answers its own options; help is printed here only otherwise.
    if (arguments.contains("--batch") || arguments.contains("--shell")) return std::nullopt;
    if (arguments.contains("--help") || arguments.contains("-h")) {
        out << command_line_help().toStdString() << std::flush;
        return 0;
    }
    for (const QString& argument : arguments) {
        // A lone "-" and anything not starting with '-' pass, and so does a dash-led argument for
        // which `exists` is true, such as a file "-notes.txt" in the current folder.
        if (!argument.startsWith('-') || argument == "-" || exists(argument)) continue;
        err << "korval: неизвестный параметр " << argument.toStdString() << "\n"
            << "Справка: korval --help" << std::endl;
        // The first unknown option ends the scan, so only that one is named, with code 2.
        return EXIT_BAD_ARGUMENTS;
    }
    return std::nullopt;
}

}  // namespace korval
