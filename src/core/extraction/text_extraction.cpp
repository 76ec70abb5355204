/*
 * Turns one text into DocumentData by running each enabled type's expressions, deduplicating the
 * results, and passing them through that type's cleaner. Several types are built from others:
 * initials and surnames from full names, the region from ITN prefixes, and titles are filtered
 * against companies. Recorded forms are written only when keep_originals is set. Whitespace
 * folding and the custom-type exclusion run after all cleaners and before the document and user
 * types are added.
 */
#include "extraction/text_extraction.h"

#include "app_shell/logger.h"
#include "common/distinct.h"
#include "common/object_types.h"
#include "extraction/objects_processing.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace korval {

namespace {

QString fold_whitespace(const QString& value) {
    // The pattern is thread_local so that each worker compiles and matches its own copy.
    thread_local const QRegularExpression runs("\\s+", QRegularExpression::UseUnicodePropertiesOption);
    QString out = value;
    out.replace(runs, " ");
    return out.trimmed();
}

}  // namespace

QString normalize_quotes(QString text) {
    // Only these four code points are replaced; other quote marks stay as they are.
    for (const QChar quote : {QChar(0x00AB), QChar(0x00BB), QChar(0x201C), QChar(0x201D)}) text.replace(quote, '"');
    return text;
}

std::vector<MatchValue> get_words_without_duplicates(const QStringList& expressions, const QString& text,
                                                     const QString& type_name, MatchWork* work) {
    log().debug(("Running regular expressions of \"" + type_name + "\"").toStdString());
    QElapsedTimer timer;
    timer.start();
    std::vector<MatchValue> out;
    QSet<QString> seen;  // a result's groups joined by a separator no text holds
    for (const QString& expression : expressions) {
        for (MatchValue& value : bounded_expression(expression)->find_all(text, work)) {
            // The unit separator joins groups, so {"a b", ""} and {"a", "b"} give different keys,
            // while a result found by two expressions is kept once, at its first position.
            const QString key = value.join(QChar(0x1F));
            if (seen.contains(key)) continue;
            seen.insert(key);
            out.push_back(std::move(value));
        }
    }
    log().debug(QString("Done in %1 s.").arg(timer.nsecsElapsed() / 1e9, 0, 'f', 4).toStdString());
    return out;
}

DocumentData get_data_from_text(const QString& source, const ExtractionSettings& settings, const TypeFilter* filter,
                                RecordedForms* recorded, MatchWork* work) {
    using namespace type_names;
    const QString text = normalize_quotes(source);
    RecordedForms* forms = settings.keep_originals ? recorded : nullptr;
    // An empty filter counts as absent, so a caller cannot pass an empty filter to turn every type
    // off.
    const TypeFilter& active = (filter && !filter->empty()) ? *filter : settings.default_filter;
    const auto on = [&](const QString& type) {
        const bool* value = active.find(type);
        return value && *value;
    };
    const auto expressions_of = [&](const QString& type) {
        const QStringList* found = settings.regular_expressions.find(type);
        return found ? *found : QStringList();
    };
    const auto matches = [&](const QString& type) {
        return get_words_without_duplicates(expressions_of(type), text, type, work);
    };
    const auto texts = [&](const QString& type) { return joined_matches(matches(type)); };
    // User-written expressions of these types may fail without failing the document.
    const auto tolerant_texts = [&](const QString& type) {
        try {
            return texts(type);
        } catch (const std::exception& e) {
            log().error(("Regular expression of \"" + type + "\" failed: ").toStdString() + e.what());
            return QStringList();
        }
    };

    DocumentData data;
    // Creates every standard type in type order, so a disabled type still appears with no values.
    for (const QString& type : fields_names()) data[type];

    if (on(ITN_LEGAL)) data[ITN_LEGAL] = clean_ITN(texts(ITN_LEGAL), ITN_LEGAL);
    if (on(ITN_PERSON)) data[ITN_PERSON] = clean_ITN(texts(ITN_PERSON), ITN_PERSON);
    if (on(OGRN)) data[OGRN] = texts(OGRN);

    if (on(FULL_NAME)) {
        QStringList& names = data[FULL_NAME];
        // The texts this document's names were made from, for the forms of the derived values.
        RecordedForms found;
        names = clean_full_initials(texts(FULL_NAME), settings.translit_full_names, forms ? &found : nullptr,
                                    settings.lemmatize_full_names);
        if (forms)
            for (const auto& [value, texts_of_value] : found.snapshot())
                for (const QString& form : texts_of_value) forms->add(value, form);
        // Duplicates are removed before convert_initials, so each name derives its initials and
        // surname once.
        names = distinct_in_order(names);
        if (on(INITIALS) || on(SURNAME)) {
            auto [initials, surnames] = convert_initials(names, forms, &found);
            data[INITIALS] = on(INITIALS) ? initials : QStringList();
            data[SURNAME] = on(SURNAME) ? surnames : QStringList();
        }
    }
    if (on(INITIALS)) {
        QStringList& initials = data[INITIALS];
        // Initials found directly are appended to those derived from full names and deduplicated,
        // keeping the derived ones first.
        initials += clean_initials_with_dots(matches(INITIALS), settings.translit_full_names, forms);
        initials = distinct_in_order(initials);
    }
    if (on(SURNAME)) {
        QStringList& surnames = data[SURNAME];
        surnames += clean_surnames(texts(SURNAME), forms);
        surnames = distinct_in_order(surnames);
    }
    if (on(SURNAME_AND_NAME)) {
        QStringList& pairs = data[SURNAME_AND_NAME];
        pairs = clean_short_initials(texts(SURNAME_AND_NAME), settings.translit_full_names, forms,
                                     settings.lemmatize_full_names);
        pairs = distinct_in_order(pairs);
    }
    if (on(TAGS)) data[TAGS] = get_communities(text, settings.groups_tags);
    if (on(REGION)) {
        QStringList codes;
        // The region is the most frequent two-character ITN prefix. For codes 77, 50, 50 it is 50;
        // for 77, 50 the strict comparison keeps the first one met, 77.
        for (const QString& number : data[ITN_LEGAL] + data[ITN_PERSON]) codes.push_back(number.left(2));
        if (!codes.isEmpty()) {
            QHash<QString, int> counts;
            for (const QString& code : codes) ++counts[code];
            QString best = codes.front();
            for (const QString& code : codes)
                if (counts[code] > counts[best]) best = code;
            data[REGION] = QStringList{best};
        }
    }
    if (on(COMPANY)) data[COMPANY] = clean_companies(matches(COMPANY)).second;
    // Titles are cleaned with the company list, so COMPANY must be filled before this step.
    if (on(TITLE)) data[TITLE] = clean_titles(texts(TITLE), data[COMPANY]);
    {
        // This step runs even when TITLE is off; any title equal to a company name is then
        // removed.
        const QStringList& companies = data[COMPANY];
        const QSet<QString> company_set(companies.begin(), companies.end());
        QStringList& titles = data[TITLE];
        titles.erase(std::remove_if(titles.begin(), titles.end(), [&](const QString& t) { return company_set.contains(t); }),
                     titles.end());
    }
    for (const QString& type : {EMAIL, DOMAIN, ACCOUNT})
        if (on(type)) data[type] = texts(type);
    if (on(PHONE)) data[PHONE] = clean_phone_numbers(texts(PHONE), forms);
    if (on(ADDRESS)) data[ADDRESS] = clean_addresses(texts(ADDRESS), forms);
    if (on(BANK_CARD)) data[BANK_CARD] = clean_bank_cards(texts(BANK_CARD));
    if (on(PASSPORT)) data[PASSPORT] = clean_passports(texts(PASSPORT), forms);
    if (on(DATE)) data[DATE] = clean_dates(texts(DATE));
    if (on(CUSTOM) && !expressions_of(CUSTOM).isEmpty()) {
        QStringList values = tolerant_texts(CUSTOM);
        data[CUSTOM] = settings.translit_custom ? clean_customs(values) : values;
    }

    // Folding happens before the comparison, so a custom value differs from another type's value
    // only by spacing. Custom values are compared with each type's folded values, while the custom
    // list itself is folded only on its own turn in the loop.
    for (const QString& type : fields_names()) {
        QStringList& values = data[type];
        for (QString& value : values) value = fold_whitespace(value);
        if (settings.exclude_other_types_from_custom && type != CUSTOM) {
            const QSet<QString> others(values.begin(), values.end());
            QStringList& custom = data[CUSTOM];
            custom.erase(std::remove_if(custom.begin(), custom.end(), [&](const QString& v) { return others.contains(v); }),
                         custom.end());
        }
    }

    // DOCUMENT and user types are filled after folding and exclusion, so their values are neither
    // folded nor removed from CUSTOM.
    if (on(DOCUMENT) && !expressions_of(DOCUMENT).isEmpty()) data[DOCUMENT] = tolerant_texts(DOCUMENT);
    // User types are always written, empty when off. They follow the standard types in the data's
    // order.
    for (const QString& type : settings.custom_types) data[type] = on(type) ? texts(type) : QStringList();
    return data;
}

}  // namespace korval
