#pragma once
// One text in, document data out: for every object type the distinct values its expressions find,
// validated and normalised by the type's cleaner; some types are derived from others.

#include "common/ordered_map.h"
#include "extraction/bounded_expression.h"
#include "extraction/recorded_forms.h"
#include "extraction/regex_dialect.h"

#include <QString>
#include <QStringList>

namespace korval {

// Object type -> values, in type order.
using DocumentData = OrderedMap<QString, QStringList>;
using TypeFilter = OrderedMap<QString, bool>;

// What extraction reads from the settings, as a snapshot a worker thread can own.
struct ExtractionSettings {
    OrderedMap<QString, QStringList> regular_expressions;  // type -> expressions
    QStringList custom_types;                              // user-defined types, in order
    TypeFilter default_filter;                             // "parsing" of every type
    OrderedMap<QString, QStringList> groups_tags;
    bool keep_originals = false;                  // "Хранить оригиналы реквизитов"
    bool translit_full_names = true;              // "Транслитерация типа "ФИО""
    bool lemmatize_full_names = true;             // "Лемматизация типа "ФИО""
    bool translit_custom = false;                 // "Транслитерация типа "Пользовательский""
    bool exclude_other_types_from_custom = false; // "Исключить из типа "Пользовательский" объекты других типов"
};

// The distinct results of all the expressions on the text (first met first). Throws ExpressionError
// when an expression does not compile.
// `work` adds up what the searches cost (see BoundedExpression).
std::vector<MatchValue> get_words_without_duplicates(const QStringList& expressions, const QString& text,
                                                     const QString& type_name, MatchWork* work = nullptr);

// `filter` absent or empty means the settings' default filter; a type missing from it is off.
// `forms` receives the recorded forms when "Хранить оригиналы реквизитов" is on.
DocumentData get_data_from_text(const QString& text, const ExtractionSettings& settings,
                                const TypeFilter* filter = nullptr, RecordedForms* forms = nullptr,
                                MatchWork* work = nullptr);

// Replaces typographic quotes by plain double quotes.
QString normalize_quotes(QString text);

}  // namespace korval
