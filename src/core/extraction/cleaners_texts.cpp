// Cleaners of text objects: companies, titles, addresses and user values; the group tags of a text;
// the cleaner factory.

#include "extraction/bounded_expression.h"
#include "extraction/objects_processing.h"
#include "extraction/translit.h"

#include "common/object_types.h"

#include "app_shell/logger.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace korval {

// One static string is shared by every call; remove_symbols removes each of its characters.
const QString& stripped_symbols() {
    static const QString symbols = QStringLiteral("/'.,&\";:#)(«»");
    return symbols;
}

// Removes every occurrence of each symbol anywhere in the text: "«Ромашка», ООО" gives "Ромашка
// ООО".
QString remove_symbols(QString text) {
    for (const QChar symbol : stripped_symbols()) text.remove(symbol);
    return text;
}

// Produces one string per match, in match order.
QStringList joined_matches(const std::vector<MatchValue>& values) {
    QStringList out;
    out.reserve(static_cast<int>(values.size()));
    for (const MatchValue& value : values) out.push_back(joined_match(value));
    return out;
}

// Returns every match text, trimmed and with duplicates kept. Beside it come the distinct company
// names in upper case, in order of first occurrence.
std::pair<QStringList, QStringList> clean_companies(const std::vector<MatchValue>& matches) {
    QStringList joined;
    QStringList companies;
    QSet<QString> seen;
    for (const MatchValue& match : matches) {
        const QString text = match.join(' ').trimmed();
        joined.push_back(text);
        QString name = remove_symbols(text);
        // Longer forms go first, so that removing "АО" cannot leave behind the first letter of
        // "ЗАО" or "ПАО".
        for (const char* form : {"ООО", "ЗАО", "ОАО", "ПАО", "АО"}) name.remove(QString::fromUtf8(form));
        name.replace("  ", " ");  // one pass: longer runs are only halved
        // A name spread over several lines keeps only its first non-empty line.
        if (name.contains('\n')) {
            for (const QString& line : name.split('\n')) {
                if (!line.isEmpty()) {
                    name = line;
                    break;
                }
            }
        }
        name = name.trimmed();
        const QString upper = name.toUpper();
        // Names that end up empty are dropped, and duplicates are compared in upper case.
        if (!upper.isEmpty() && !seen.contains(upper)) {
            seen.insert(upper);
            companies.push_back(upper);
        }
    }
    return {joined, companies};
}

// Titles come first, then companies, all upper-cased. A text already seen in either list is
// skipped, so the first spelling wins.
QStringList clean_titles(const QStringList& titles, const QStringList& companies) {
    QStringList out;
    QSet<QString> seen;
    for (const QStringList* list : {&titles, &companies}) {
        for (const QString& title : *list) {
            const QString upper = title.toUpper();
            if (!seen.contains(upper)) {
                seen.insert(upper);
                out.push_back(upper);
            }
        }
    }
    return out;
}

// Removes commas and every "д.", then halves double blanks: "ул. Садовая, д. 5" becomes "ул.
// Садовая  5" and then "ул. Садовая 5".
QStringList clean_addresses(const QStringList& values, RecordedForms* forms) {
    QStringList out;
    for (const QString& value : values) {
        QString address = value;
        address.remove(',');
        address.remove(QStringLiteral("д."));
        address.replace("  ", " ");
        out.push_back(address);
        record_form(forms, address, value);
    }
    return out;
}

// Runs of blanks collapse to one, and each word that holds a Latin letter is transliterated on its
// own.
QStringList clean_customs(const QStringList& values) {
    QStringList out;
    for (const QString& value : values) {
        QStringList words;
        for (const QString& word : value.split(' ', Qt::SkipEmptyParts))
            words.push_back(contains_latin_letter(word) ? translit_single(word) : word);
        out.push_back(words.join(' '));
    }
    return out;
}

namespace {

// Tags match whole words in any letter case and are read as plain PCRE2, not in the
// object-expression dialect.
std::shared_ptr<const BoundedExpression> tag_expression(const QString& body) {
    BoundedExpression::Options options;
    options.caseless = true;
    options.dialect = false;
    return std::make_shared<const BoundedExpression>("\\b" + body + "\\b", options);
}

// A tag is expression text with "*" standing for any run of word characters. A tag that does not
// compile is taken literally (but for "*"), so one bad tag does not fail every document. Tags come
// from the settings, so they are searched with bounded attempts like the object expressions.
std::shared_ptr<const BoundedExpression> compiled_tag(const QString& tag) {
    // Each thread compiles a tag only once. The literal fallback is cached as well, so its warning
    // is logged once per thread. If the literal form also fails to compile, the exception leaves
    // this function and nothing is cached.
    thread_local QHash<QString, std::shared_ptr<const BoundedExpression>> cache;  // per thread, like the others
    const auto found = cache.constFind(tag);
    if (found != cache.constEnd()) return *found;
    QString pattern = tag;
    // "банк*" becomes "\bбанк\w*\b", which also finds "банковский".
    pattern.replace("*", "\\w*");
    std::shared_ptr<const BoundedExpression> expression;
    try {
        expression = tag_expression(pattern);
    } catch (const ExpressionError&) {
        log().warning(("Group tag is not a valid expression, matched literally: " + tag).toStdString());
        // Each piece between the stars is escaped, so only "*" keeps a special meaning.
        QStringList pieces = tag.split('*');
        for (QString& piece : pieces) piece = QRegularExpression::escape(piece);
        expression = tag_expression(pieces.join("\\w*"));
    }
    cache.insert(tag, expression);
    return expression;
}

}  // namespace

// A group is listed once, as soon as any one of its tags is found; find_all stops at the first
// match. Groups come in the map's order.
QStringList get_communities(const QString& text, const OrderedMap<QString, QStringList>& groups_tags) {
    QStringList out;
    for (const auto& [group, tags] : groups_tags) {
        for (const QString& tag : tags) {
            if (!compiled_tag(tag)->find_all(text, nullptr, 1).empty()) {
                out.push_back(group);
                break;
            }
        }
    }
    return out;
}

const QStringList& ObjectsProcessingFactory::field_types() { return cleaned_types(); }

// Maps a type name to a cleaner that turns the raw matches into cleaned values. Most cleaners
// first join each match with joined_matches. Names are cleaned without transliteration. An unknown
// type name throws std::invalid_argument.
ObjectsProcessingFactory::Cleaner ObjectsProcessingFactory::get_function(const QString& field_type) {
    using V = const std::vector<MatchValue>&;
    if (field_type == "ИНН ЮЛ" || field_type == "ИНН ФЛ")
        return [field_type](V v, RecordedForms*) { return clean_ITN(joined_matches(v), field_type); };
    if (field_type == "ФИО") return [](V v, RecordedForms* f) { return clean_full_initials(joined_matches(v), false, f); };
    // This cleaner gets the raw matches and is called without the forms pointer.
    if (field_type == "Инициалы") return [](V v, RecordedForms*) { return clean_initials_with_dots(v); };
    if (field_type == "Фамилия") return [](V v, RecordedForms* f) { return clean_surnames(joined_matches(v), f); };
    if (field_type == "Фамилия и имя")
        return [](V v, RecordedForms* f) { return clean_short_initials(joined_matches(v), false, f); };
    if (field_type == "Компания") return [](V v, RecordedForms*) { return clean_companies(v).second; };
    // No company list is passed, so only the titles are deduplicated.
    if (field_type == "Наименование") return [](V v, RecordedForms*) { return clean_titles(joined_matches(v), {}); };
    if (field_type == "Номер телефона")
        return [](V v, RecordedForms* f) { return clean_phone_numbers(joined_matches(v), f); };
    if (field_type == "Адрес") return [](V v, RecordedForms* f) { return clean_addresses(joined_matches(v), f); };
    if (field_type == "Банковская карта") return [](V v, RecordedForms*) { return clean_bank_cards(joined_matches(v)); };
    if (field_type == "Паспорт РФ") return [](V v, RecordedForms* f) { return clean_passports(joined_matches(v), f); };
    if (field_type == "Дата") return [](V v, RecordedForms*) { return clean_dates(joined_matches(v)); };
    if (field_type == "Пользовательский") return [](V v, RecordedForms*) { return clean_customs(joined_matches(v)); };
    throw std::invalid_argument(("Неизвестный тип очистки: " + field_type).toStdString());
}

}  // namespace korval
