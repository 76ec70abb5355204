#pragma once
// Comparing the contexts of one value across its lists and documents: words (long enough and not part
// of the value itself) that two contexts share point at a real link between the places, so such rows
// are marked, their shared words set in bold and the rows moved to the top of the table.

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace korval {

// One table row as the comparison sees it.
struct ContextRow {
    QString value;
    QStringList forms;           // the forms recorded for the value in the texts
    std::vector<QString> cells;  // the texts of the place cells, in column order
};

// A row whose contexts share words.
struct ComparedRow {
    int row = 0;                      // index into the compared rows
    int shared_words = 0;             // distinct shared words
    QSet<int> cells;                  // indexes of the cells that share words
    std::vector<QString> marked;      // every cell's trimmed text with the shared words in bold marks
};

// The value and its forms, lower case, every non-word character a blank.
QString comparison_search_text(const QString& value, const QStringList& forms);
// The distinct words of a context of at least `min_length` characters that are no part of the search text.
QSet<QString> context_words(const QString& context, const QString& search_text, int min_length);
// Wraps each found occurrence of the words in "<b>" … "</b>" (a blank in a word stands for any character).
QString mark_words(const QString& context, const QSet<QString>& words);

// The rows with shared words, in row order.
std::vector<ComparedRow> compare_contexts(const std::vector<ContextRow>& rows, int min_length);

// The new row order: the compared rows first (most shared words first, among equals the later row
// first), then the others in their order.
std::vector<int> compared_rows_order(int row_count, const std::vector<ComparedRow>& compared);

}  // namespace korval
