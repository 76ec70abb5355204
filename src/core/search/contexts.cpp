/*
 * Builds context texts: the lines of a document, or rows of a table or list, where a value occurs,
 * cut and numbered in one of two layouts. get_contexts_from_data reads each document of a run once
 * and gives each type's values a document-layout context through value_lines and
 * get_document_context. get_documents_contexts fills a ContextsTable column by column from the
 * match tables. Unpositioned sources are searched by text, and positioned ones are read at their
 * recorded row or sheet. Each file or sheet is read at most once per call and cached.
 * report_context_text later gathers a value's cells from the filled table.
 */
#include "search/contexts.h"

#include "app_shell/logger.h"
#include "common/distinct.h"
#include "common/number_text.h"
#include "documents/document_format.h"
#include "documents/document_text.h"
#include "documents/encodings.h"
#include "documents/office/express_reading.h"
#include "documents/office/workbook.h"
#include "search/folder_walk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>

namespace korval {

namespace {

QString cut(const QString& line, int length) {
    // " ..." is added only when the line is cut. For example, a 250-character line with limit 200
    // gives 200 characters plus " ...".
    return line.size() > length ? line.left(length) + " ..." : line;
}

const QStringList& fixed_columns() {
    static const QStringList columns = {"Тип", "Значение", "ТЧ", "ГЧ", "Контекст"};
    return columns;
}

}  // namespace

QString get_document_context(const QStringList& lines, const ContextLimits& limits) {
    // An empty list gives an empty text, and a single line gets no number.
    if (lines.isEmpty()) return {};
    if (lines.size() == 1) return cut(lines.front(), limits.length);
    QStringList numbered;
    // With 5 lines and count 3 this gives "<1>a\n<2>b\n<3>c\n<4>...<5>". The marker shows the
    // first omitted index and the total.
    for (int i = 0; i < lines.size() && i < limits.count; ++i)
        numbered << QString("<%1>").arg(i + 1) + cut(lines[i], limits.length);
    QString text = numbered.join('\n');
    if (lines.size() > limits.count) text += QString("\n<%1>...<%2>").arg(limits.count + 1).arg(lines.size());
    return text;
}

QString get_full_context(const QStringList& lines, int length_limit, int count_limit) {
    if (lines.isEmpty()) return {};
    if (lines.size() == 1) return cut(lines.front(), length_limit);
    QStringList numbered;
    for (int i = 0; i < lines.size() && i < count_limit; ++i)
        numbered << QString("[%1] ").arg(i + 1) + cut(lines[i], length_limit);
    // Lines are separated by "<br>\n", but the omission marker follows only "\n".
    QString text = numbered.join("<br>\n");
    if (lines.size() > count_limit) text += QString("\n[%1]...[%2]").arg(count_limit + 1).arg(lines.size());
    return text;
}

QStringList context_lines_of(const QString& path, const TextOptions& options) {
    return context_lines_of_text(get_document_text(path, options, true), path);
}

QStringList context_lines_of_text(QString text, const QString& path) {
    // A blank after each semicolon keeps adjacent CSV cells apart when the line is shown.
    if (format_of(path) == ".csv") text.replace(";", "; ");
    return text.split('\n');
}

SearchedLines::SearchedLines(QStringList text_lines) : lines(std::move(text_lines)) {
    // lower is index-parallel to lines, so a match in lower[i] returns the original-case lines[i].
    lower.reserve(lines.size());
    for (const QString& line : lines) lower.push_back(line.toLower());
}

QStringList value_lines(const SearchedLines& lines, const QString& value, const RecordedForms* forms) {
    // Recorded forms replace the value in the search. The value itself is searched only when no
    // form was recorded.
    QStringList searched = forms ? forms->forms(value) : QStringList();
    if (searched.isEmpty()) searched = QStringList{value};
    QStringList found;
    QHash<QString, QStringList> by_form;  // a form recorded again finds the same lines
    for (const QString& form : searched) {
        // A repeated form appends its cached lines again, so the result can hold the same lines
        // more than once.
        const auto known = by_form.constFind(form);
        if (known != by_form.constEnd()) {
            found += *known;
            continue;
        }
        const QString needle = form.toLower();
        QStringList for_form;
        for (int i = 0; i < lines.lines.size(); ++i)
            if (lines.lower[i].contains(needle)) for_form.push_back(lines.lines[i]);
        for_form = distinct_in_order(for_form);
        found += for_form;
        by_form.insert(form, for_form);
    }
    return found;
}

QStringList value_lines(const QStringList& lines, const QString& value, const RecordedForms* forms) {
    return value_lines(SearchedLines(lines), value, forms);
}

DocumentContexts get_text_contexts(const DocumentData& data, const QStringList& lines, const ContextLimits& limits,
                                   const RecordedForms* forms) {
    // Lowercasing is done once per document and shared by every type and value.
    const SearchedLines searched(lines);
    DocumentContexts contexts;
    for (const auto& [type, values] : data) {
        auto& by_value = contexts[type];
        for (const QString& value : values)
            by_value[value] = get_document_context(value_lines(searched, value, forms), limits);
    }
    return contexts;
}

OrderedMap<QString, DocumentContexts> get_contexts_from_data(const RunData& data, const QStringList& paths,
                                                             const TextOptions& options, const ContextLimits& limits,
                                                             const RecordedForms* forms) {
    QElapsedTimer timer;
    timer.start();
    log().info("Extracting context");
    OrderedMap<QString, DocumentContexts> contexts;
    for (const auto& [document, document_data] : data) {
        log().info(("Working with file \"" + document + "\"").toStdString());
        bool any = false;
        // A document with no values in any type is skipped without being read.
        for (const auto& [type, values] : document_data) any = any || !values.isEmpty();
        if (!any) continue;
        QString path;
        // The document name is matched as a path suffix, and the first matching path in `paths`
        // order wins. A document without a matching path gets no entry.
        for (const QString& candidate : paths)
            if (candidate.endsWith(document)) {
                path = candidate;
                break;
            }
        if (path.isEmpty()) continue;
        contexts[document] = get_text_contexts(document_data, context_lines_of(path, options), limits, forms);
    }
    // nsecsElapsed divided by 1e9 gives seconds, logged with two decimals.
    log().info(("Done reading documents contexts in " + QString::number(timer.nsecsElapsed() / 1e9, 'f', 2)).toStdString());
    return contexts;
}

void ContextsTable::add_column(const QString& column) {
    // Columns keep the order of their first addition, and repeats are ignored.
    if (!m_columns.contains(column)) m_columns.push_back(column);
}

void ContextsTable::set(const QString& value, const QString& column, const QString& text) {
    add_column(column);
    m_cells[value][column] = text;
}

QString ContextsTable::get(const QString& value, const QString& column) const {
    const auto* row = m_cells.find(value);
    // An unknown value or column gives an empty text.
    if (!row) return {};
    const QString* cell = row->find(column);
    return cell ? *cell : QString();
}

void ContextsTable::fill_missing() {
    // Meant to run after all sets, so that every value row covers every column known by then.
    for (auto& [value, row] : m_cells)
        for (const QString& column : m_columns)
            if (!row.contains(column)) row[column] = QString();
}

void get_documents_contexts(ContextsTable& table, const DocumentsContextsInput& input) {
    log().info(std::string(40, '-'));
    log().info("Started extracting contexts");
    QHash<QString, SearchedLines> document_lines;  // plain documents, read once
    QHash<QString, std::vector<QString>> workbook_rows;  // "path#sheet" -> row texts, read once
    QHash<QString, std::vector<QStringList>> csv_rows;
    // Numeric cells are turned into text. With remove_repeated_delimiters, empty cells are dropped
    // so delimiters don't pile up. An empty cell delimiter falls back to a blank.
    const auto joined_row = [&](const std::vector<Cell>& cells) {
        QStringList texts;
        for (const Cell& cell : cells) {
            const QString text = cell.kind == CellKind::Number ? number_to_qtext(cell.number) : cell.text;
            if (input.text.remove_repeated_delimiters && text.isEmpty()) continue;
            texts << text;
        }
        return texts.join(input.text.cell_delimiter.isEmpty() ? QString(" ") : input.text.cell_delimiter);
    };
    // The total is counted before the work starts. Progress is reported before each column with
    // the count done so far, from (0, total) up to (total - 1, total).
    int total_columns = 0;
    for (const QString& type : input.types)
        if (const MatchTable* matches = input.tables ? input.tables->find(type) : nullptr)
            total_columns += static_cast<int>(matches->columns.size());
    int done_columns = 0;
    for (const QString& type : input.types) {
        const MatchTable* matches = input.tables ? input.tables->find(type) : nullptr;
        if (!matches) continue;
        log().info(("Working with table \"" + type + "\"").toStdString());
        for (int c = 0; c < matches->columns.size(); ++c) {
            if (input.on_progress) input.on_progress(done_columns, total_columns);
            ++done_columns;
            const QString& column = matches->columns[c];
            // Fixed columns and source sections are skipped but still count toward progress.
            if (fixed_columns().contains(column) || input.source_sections.contains(column)) continue;
            // The column is added before any checks, so it still appears when no context is found.
            table.add_column(column);
            QStringList values;
            for (std::size_t r = 0; r < matches->rows.size(); ++r)
                if (matches->is_true(r, c)) values << matches->rows[r].value;
            if (values.isEmpty()) continue;
            const QString path = input.names_with_paths && input.names_with_paths->find(column)
                                     ? *input.names_with_paths->find(column)
                                     : QString();
            // Without a known path, the column's cells stay empty until fill_missing.
            if (path.isEmpty()) continue;
            // List positions are keyed by the upper-case value.
            const bool is_list = input.list_names.contains(column);
            const bool positioned = input.positions && input.positions->contains(column);
            if (!positioned) {
                // Each plain document is read and lowercased once, then shared by every column and
                // value that uses it.
                if (!document_lines.contains(path)) document_lines.insert(path, SearchedLines(context_lines_of(path, input.text)));
                const SearchedLines& lines = *document_lines.constFind(path);
                for (const QString& value : values)
                    table.set(value, column,
                              get_full_context(value_lines(lines, value, input.forms), input.limits.length,
                                               input.limits.count));
                continue;
            }
            const ValuePositions positions = input.positions->of(column);
            // Rows of delimited text by their place in the file; a workbook (by content) by sheet and row.
            const bool delimited = format_of(path) == ".csv" && !holds_workbook(path);
            try {
                for (const QString& value : values) {
                    const auto* places = positions.find(is_list ? value.toUpper() : value);
                    QStringList lines;
                    if (places) {
                        for (const RowPosition& place : *places) {
                            if (delimited) {
                                if (!csv_rows.contains(path)) {
                                    QFile file(path);
                                    file.open(QIODevice::ReadOnly);
                                    // When decoding fails, value_or gives an empty text, which
                                    // produces no rows for this path.
                                    csv_rows[path] = parse_semicolon_csv(decode_with_chain(file.readAll(), input.text).value_or(QString()));
                                }
                                const auto& rows = csv_rows[path];
                                // Positions outside the parsed rows are ignored.
                                if (place.row >= 0 && place.row < static_cast<int>(rows.size())) lines << rows[place.row].join(' ');
                            } else {
                                // The cache key joins path and sheet index, so each sheet of a
                                // workbook is read once. A sheet index out of range caches an
                                // empty row list.
                                if (!workbook_rows.contains(path + "#" + QString::number(place.sheet))) {
                                    std::vector<QString> rows;
                                    auto workbook = open_workbook(path, input.text);
                                    if (place.sheet >= 0 && place.sheet < workbook->sheet_count())
                                        workbook->read_sheet(place.sheet, [&](int row, const std::vector<Cell>& cells) {
                                            // Rows grow to reach the reported index. Rows that
                                            // were never reported stay empty strings.
                                            if (static_cast<int>(rows.size()) <= row) rows.resize(row + 1);
                                            rows[row] = joined_row(cells);
                                            return true;
                                        });
                                    workbook_rows[path + "#" + QString::number(place.sheet)] = std::move(rows);
                                }
                                const auto& rows = workbook_rows[path + "#" + QString::number(place.sheet)];
                                if (place.row >= 0 && place.row < static_cast<int>(rows.size())) lines << rows[place.row];
                            }
                        }
                    }
                    // Lines collected from several positions pass through distinct_in_order before
                    // the table layout is applied.
                    table.set(value, column, get_full_context(distinct_in_order(lines), input.limits.length, input.limits.count));
                }
            } catch (const std::exception& e) {
                log().error(percent_format("Error get document context: %s", {e.what()}));
            }
        }
    }
    // Values missing from some columns get empty cells, so every row covers every column.
    table.fill_missing();
}

QString report_context_text(const Tables& tables, const ContextsTable& contexts, const QString& type,
                            const QString& value) {
    const MatchTable* table = tables.find(type);
    if (!table) return {};
    QString text;
    // Only place columns are read, from the table's first place column onward.
    for (int c = table->first_place_column(); c < table->columns.size(); ++c) {
        const QString context = contexts.get(value, table->columns[c]);
        if (!context.isEmpty()) text += table->columns[c] + ": " + context + "\n";
    }
    while (text.endsWith('\n') || text.endsWith(' ')) text.chop(1);
    return text;
}

}  // namespace korval
