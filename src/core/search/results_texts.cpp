/*
 * Builds the texts of the results window from what the run was asked to do: the percentage of a
 * frequency, a title chosen by the kind of search, and the message and note shown when nothing was
 * found. The functions keep no state and can be called in any order.
 */
#include "search/results_texts.h"

#include <cmath>

namespace korval {

// An absent fraction gives an empty string. For example, 0.5 gives 50, which is whole, so it
// prints "50%"; 2/3 gives 66.666…, which is not within 1e-9 of a whole number, so it prints with
// two decimals as "66.67%".
QString frequency_text(std::optional<double> fraction) {
    if (!fraction) return {};
    const double percent = *fraction * 100;
    // 0.29 * 100 is 28.999999999999996 in binary: a percentage that whole within rounding is whole.
    if (std::abs(percent - std::round(percent)) < 1e-9) return QString::number(std::llround(percent)) + "%";
    return QString::number(percent, 'f', 2) + "%";
}

// The branches are checked in order, so an all-objects folder wins over a documents folder, which
// wins over a lone main document. Only the documents-folder title adds the main-document and lists
// phrases, and every phrase ends in a space before the count in parentheses.
QString results_title(const ResultsTitleInput& input) {
    QString title;
    if (input.all_objects_folder) {
        title = "Все объекты документов папки ";
    } else if (input.documents_folder) {
        title = "Пересечения в документах ";
        if (input.main_document) title += "с учетом объектов в основном документе ";
        if (input.lists_folder) title += "с учетом объектов в моих списках ";
    } else if (input.main_document) {
        title = "Уникальные объекты в основном документе ";
    } else if (input.saved_report) {
        title = "Открыт отчет Корвал ";
    } else {
        title = "Обработка успешно завершена ";
    }
    return title + QString("(обработано файлов за всю историю: %1)").arg(input.processed_files);
}

// More than one document without an all-objects folder means shared objects were sought, so the
// message says no matches. One document, none, or an all-objects run says no objects were found.
QString no_results_message(int document_count, bool all_objects_folder) {
    return document_count > 1 && !all_objects_folder ? results_texts::NO_MATCHES : results_texts::NO_OBJECTS;
}

QString no_results_note() {
    return QStringLiteral(
        "Примечание: <i>Если в документах присутствует ФИО в верхнем регистре - \"ИВАНОВ ИВАН ИВАНОВИЧ\", "
        "необходимо преобразовать его в регистр только с первыми заглавными буквами - \"Иванов Иван Иванович\" "
        "<br>Смену регистра можно сизвести в \"Microsoft Word\", выделив весь текст комбинацией клавиш "
        "\"Ctrl+A\" и затем нажав комбинацию клавиш \"Shift+F3\" до получения требуемого регистра</i>");
}

}  // namespace korval
