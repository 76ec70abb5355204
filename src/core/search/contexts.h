#pragma once
// Contexts: the text around each occurrence of a value, from document lines, tabular rows and list
// rows, in two layouts (numbered "<i>" lines for workbooks and the graph, "[i] " lines for tables).

#include "common/ordered_map.h"
#include "documents/text_options.h"
#include "extraction/recorded_forms.h"
#include "search/matching.h"
#include "search/row_positions.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace korval {

struct ContextLimits {
    int count = 3;     // "Лимит контекстов одного объекта"
    int length = 200;  // "Лимит символов одного контекста"
};

// Document layout: "<1>line\n<2>line..." with the marker "<K+1>...<n>" when lines were left out.
QString get_document_context(const QStringList& lines, const ContextLimits& limits);
// Table layout (`get_full_context`): "[1] line<br>\n[2] line..." with the marker "[K+1]...[n]".
QString get_full_context(const QStringList& lines, int length_limit, int count_limit);

// A document's text split into lines for context search (CSV semicolons get a blank after them).
QStringList context_lines_of(const QString& path, const TextOptions& options);

// The lines holding the value (or, when forms were recorded for it, each recorded form), ignoring case.
QStringList value_lines(const QStringList& lines, const QString& value, const RecordedForms* forms);

// Type -> value -> context (document layout) of one document.
using DocumentContexts = OrderedMap<QString, OrderedMap<QString, QString>>;
DocumentContexts get_text_contexts(const DocumentData& data, const QStringList& lines, const ContextLimits& limits,
                                   const RecordedForms* forms);

// Document name -> its contexts; each document is looked up among `paths` by its name.
OrderedMap<QString, DocumentContexts> get_contexts_from_data(const RunData& data, const QStringList& paths,
                                                             const TextOptions& options, const ContextLimits& limits,
                                                             const RecordedForms* forms);

// The results window's contexts table: value -> column (list, document or source) -> context text.
class ContextsTable {
public:
    void add_column(const QString& column);
    void set(const QString& value, const QString& column, const QString& text);
    QString get(const QString& value, const QString& column) const;
    const QStringList& columns() const { return m_columns; }
    std::vector<QString> values() const { return m_cells.keys(); }
    // Every value has a cell in every column (empty when nothing was found).
    void fill_missing();

private:
    QStringList m_columns;
    OrderedMap<QString, OrderedMap<QString, QString>> m_cells;
};

struct DocumentsContextsInput {
    const Tables* tables = nullptr;
    QStringList types;                                  // the types to work on
    const OrderedMap<QString, QString>* names_with_paths = nullptr;
    RowPositions* positions = nullptr;                  // lists and express-read documents
    QStringList list_names;                             // which positioned sources are lists
    QStringList source_sections;                        // columns that are not documents
    const RecordedForms* forms = nullptr;
    TextOptions text;
    ContextLimits limits;
    // Called after each column with (columns done, columns in all); may run on a worker thread.
    std::function<void(int, int)> on_progress;
};

// `get_documents_contexts`: adds the document and list contexts of the given types (table layout).
void get_documents_contexts(ContextsTable& table, const DocumentsContextsInput& input);

// A value's context in a report workbook: "{column}: {context}" and a line feed for every place column
// of the type's table with a context for the value, trimmed at the end.
QString report_context_text(const Tables& tables, const ContextsTable& contexts, const QString& type,
                            const QString& value);

}  // namespace korval
