#pragma once
// The cleaners: each validates the raw matches of one object type and brings the survivors to one
// canonical form, so the same object written differently in two documents compares equal. A cleaner
// given a RecordedForms adds the texts each value was made from.

#include "common/ordered_map.h"
#include "extraction/recorded_forms.h"
#include "extraction/regex_dialect.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace korval {

// Symbols stripped from names and companies.
const QString& stripped_symbols();
QString remove_symbols(QString text);

QStringList clean_ITN(const QStringList& values, const QString& kind);
bool is_valid_legal_itn(const QString& digits);

QStringList clean_full_initials(const QStringList& values, bool transliterate = false, RecordedForms* forms = nullptr,
                                bool lemmatize = false);
QStringList clean_short_initials(const QStringList& values, bool transliterate = false,
                                 RecordedForms* forms = nullptr, bool lemmatize = false);
// The surname of each accepted value in the nominative; `forms` receives the text each came from.
QStringList clean_initials_with_dots(const std::vector<MatchValue>& values, bool transliterate = false,
                                     RecordedForms* forms = nullptr);
// Accepted surnames in the nominative (a Latin one as written).
QStringList clean_surnames(const QStringList& values, RecordedForms* forms = nullptr);
// Each surname with initials and surname is recorded with the texts its full name was made from, as
// `found_forms` holds them for this text (the full name itself when it holds none).
std::pair<QStringList, QStringList> convert_initials(const QStringList& full_names, RecordedForms* forms = nullptr,
                                                    const RecordedForms* found_forms = nullptr);

// (joined matches, canonical upper-case company names).
std::pair<QStringList, QStringList> clean_companies(const std::vector<MatchValue>& matches);
QStringList clean_titles(const QStringList& titles, const QStringList& companies);

QStringList clean_phone_numbers(const QStringList& values, RecordedForms* forms = nullptr);
QStringList clean_addresses(const QStringList& values, RecordedForms* forms = nullptr);
QStringList clean_passports(const QStringList& values, RecordedForms* forms = nullptr);
QStringList clean_bank_cards(const QStringList& values);
QStringList clean_dates(const QStringList& values);
QStringList clean_customs(const QStringList& values);

// Group names whose tags occur in the text, each group once, in group order.
QStringList get_communities(const QString& text, const OrderedMap<QString, QStringList>& groups_tags);

// Values that do not fit a cleaner's rule where the rule cannot decide (a passport value that is not
// a number): the document's extraction fails.
class CleaningError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cleaner of a cleaning type with its default options, for callers that hold a type name.
class ObjectsProcessingFactory {
public:
    using Cleaner = std::function<QStringList(const std::vector<MatchValue>& values, RecordedForms* forms)>;
    // Fails with "Неизвестный тип очистки: {field_type}" for any other name.
    static Cleaner get_function(const QString& field_type);
    // FieldType: the cleaning types offered as a user type's preprocessing.
    static const QStringList& field_types();
};

// Texts of single results (several group texts joined with blanks).
QStringList joined_matches(const std::vector<MatchValue>& values);

}  // namespace korval
