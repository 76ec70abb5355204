/*
 * Builds the help table of the expression editor: pairs of a symbol and its description, shown in
 * this order. The table is made once, on the first call, and every caller gets a reference to the
 * same rows. The first row is the "&&" delimiter that the header declares as
 * REGULAR_EXPRESSIONS_DELIMITER. The last row swaps roles: its first element holds sample texts
 * and its second an expression that matches them.
 */
#include "extraction/expressions_help.h"

namespace korval {

// Returns a reference to a function-local static, which lives until the program ends. Its
// initialisation runs only once, even when the first calls come from several threads at the same
// time.
const std::vector<std::pair<QString, QString>>& regular_expressions_info() {
    // Raw string literals keep backslashes as typed, so "\d" reaches the table as two characters
    // and needs no escaping. The last row's first element spans four lines, and the line breaks
    // stay inside the string.
    static const std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral(R"t(&&)t"), QStringLiteral(R"t(Граница отдельных регулярных выражений, результаты которых объединяются)t")},
        {QStringLiteral(R"t(^)t"), QStringLiteral(R"t(Начало строки)t")},
        {QStringLiteral(R"t($)t"), QStringLiteral(R"t(Конец строки)t")},
        {QStringLiteral(R"t(*)t"), QStringLiteral(R"t(Повторение предыдущего символа нуль или более раз)t")},
        {QStringLiteral(R"t(+)t"), QStringLiteral(R"t(Повторение предыдущего символа один или более раз)t")},
        {QStringLiteral(R"t(?)t"), QStringLiteral(R"t(Повторение предыдущего символа нуль или один раз)t")},
        {QStringLiteral(R"t(.)t"), QStringLiteral(R"t(Любой символ, кроме символа новой строки)t")},
        {QStringLiteral(R"t({n})t"), QStringLiteral(R"t(Ровно n вхождений предыдущего символа)t")},
        {QStringLiteral(R"t({n,})t"), QStringLiteral(R"t(n или более вхождений предыдущего символа)t")},
        {QStringLiteral(R"t({n,m})t"), QStringLiteral(R"t(n и m - не менее чем n и не более чем m вхождений предыдущего символа. /x{0,1}/ эквивалентно /x?/)t")},
        {QStringLiteral(R"t([xyz])t"), QStringLiteral(R"t(Любой символ из заключенных в квадратные скобки)t")},
        {QStringLiteral(R"t([^xyz])t"), QStringLiteral(R"t(Любой символ, кроме заключенных в квадратные скобки)t")},
        {QStringLiteral(R"t([a-z])t"), QStringLiteral(R"t(Любой символ в указанном диапазоне)t")},
        {QStringLiteral(R"t([^a-z])t"), QStringLiteral(R"t(Любой символ, кроме лежащих в указанном диапазоне)t")},
        {QStringLiteral(R"t(\b)t"), QStringLiteral(R"t(Граница слова, т. е. позиция между словом и пробелом или переводом строки)t")},
        {QStringLiteral(R"t(\B)t"), QStringLiteral(R"t(Любая позиция, кроме границы слова)t")},
        {QStringLiteral(R"t(\сX)t"), QStringLiteral(R"t(Символ Ctrl+X. Например, /\cI/ эквивалентно /\t/)t")},
        {QStringLiteral(R"t(\d)t"), QStringLiteral(R"t(Цифра. Эквивалентно [0-9])t")},
        {QStringLiteral(R"t(\D)t"), QStringLiteral(R"t(Нецифровой символ. Эквивалентно [^0-9])t")},
        {QStringLiteral(R"t(\n)t"), QStringLiteral(R"t(Символ перевода строки (LF))t")},
        {QStringLiteral(R"t(\r)t"), QStringLiteral(R"t(Символ возврата каретки (CR))t")},
        {QStringLiteral(R"t(\s)t"), QStringLiteral(R"t(Символу пробела. Эквивалентно /[ \f\n\r\t\v]/)t")},
        {QStringLiteral(R"t(\S)t"), QStringLiteral(R"t(Любой непробельный символ. Эквивалентно /[^ \f\n\r\t\v]/)t")},
        {QStringLiteral(R"t(\t)t"), QStringLiteral(R"t(Символ табуляции (HT))t")},
        {QStringLiteral(R"t(\v)t"), QStringLiteral(R"t(Символ вертикальной табуляции (VT))t")},
        {QStringLiteral(R"t(\w)t"), QStringLiteral(R"t(Латинская буква, цифра или подчеркивание. Эквивалентно /[A-Za-z0-9_] /)t")},
        {QStringLiteral(R"t(\W)t"), QStringLiteral(R"t(Любой символ, кроме латинской буквы, цифры или подчеркивания)t")},
        {QStringLiteral(R"t((pattern))t"), QStringLiteral(R"t(Строка pattern, запоминает найденное соответствие)t")},
        {QStringLiteral(R"t((?:pattern))t"), QStringLiteral(R"t(Строка pattern, не запоминает найденное соответствие)t")},
        {QStringLiteral(R"t((?=pattern))t"), QStringLiteral(R"t(Соответствие с \"заглядыванием вперед\")t")},
        {QStringLiteral(R"t((?!pattern))t"), QStringLiteral(R"t(Соответствие с \"заглядыванием вперед\", происходит при несоответствии строки x|y)t")},
        {QStringLiteral(R"t((?m)^)t"), QStringLiteral(R"t( Соответствие началу строки в многострочном тексте)t")},
        {QStringLiteral(R"t((?m).)t"), QStringLiteral(R"t( Соответствие не началу строки в многострочном тексте)t")},
        {QStringLiteral(R"t(Регулярное выражение для объектов вида
"Иванов Иван Иванович, 12.12.1999"
"Иванов Иван Иванович,12.12.1989"
"Иванов Иван Иванович 12.12.2005")t"), QStringLiteral(R"t([А-ЯA-Z][а-яa-z]{3,20} {1,3}[А-ЯA-Z][а-яa-z]{3,20} {1,3}[А-ЯA-Z][а-яa-z]{3,20},? ?[0123]?\d(?:\/|\.)[01]?\d(?:\/|\.)(?:[3456789]\d|19\d{2}|20\d{2}))t")},
    };
    // The vector is const, so the rows never change after the first call and readers need no
    // locking.
    return rows;
}

}  // namespace korval
