/*
 * Turns the values extracted from each document into matches and then into tables.
 * get_matches_from_data groups each type's values with the documents holding them, looking values
 * up through FlatIndex. It drops values absent from the target document unless all objects are
 * wanted, and records global types into the history through HistoryObjects.
 * get_tables_from_matches filters the entries by strictness and lists, then lays out value, ТЧ,
 * optional ГЧ, source, list, target and document columns. A MatchTable row keeps only the sorted
 * indexes of its true columns, and cell rebuilds every cell from them.
 */
#include "search/matching.h"

#include "common/object_types.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdint>

namespace korval {

namespace {

QStringList match_types(const QStringList& custom_types) {
    // The document type itself is never matched; custom types follow the built-in ones.
    QStringList types;
    for (const QString& type : fields_names())
        if (type != type_names::DOCUMENT) types.push_back(type);
    return types + custom_types;
}

// The history's "objects" (value -> documents) as a hashed structure: the JSON object looks keys up
// linearly, which made the history quadratic in the number of recorded values.
class HistoryObjects {
public:
    explicit HistoryObjects(const nlohmann::ordered_json* history) {
        // A missing or non-object "objects" leaves the index empty. A value whose documents are
        // not an array still gets an entry with no documents: count gives 0 for it, and store
        // writes it back with an empty array. Non-string documents are dropped.
        if (!history || !history->contains("objects") || !(*history)["objects"].is_object()) return;
        for (const auto& [value, documents] : (*history)["objects"].items()) {
            auto& entry = m_values[QString::fromStdString(value)];
            if (!documents.is_array()) continue;
            for (const auto& document : documents)
                if (document.is_string()) add(entry, QString::fromStdString(document.get<std::string>()));
        }
    }
    void record(const QString& value, const QStringList& documents) {
        auto& entry = m_values[value];
        for (const QString& document : documents) add(entry, document);
    }
    // The count is of distinct documents, since add refuses duplicates.
    int count(const QString& value) const {
        const auto* entry = m_values.find(value);
        return entry ? static_cast<int>(entry->first.size()) : 0;
    }
    void store(nlohmann::ordered_json& history) const {
        nlohmann::ordered_json objects = nlohmann::ordered_json::object();
        // The keys are distinct already: appended directly, without the object's linear key search.
        auto& items = objects.get_ref<nlohmann::ordered_json::object_t&>();
        items.reserve(m_values.size());
        for (const auto& [value, entry] : m_values) {
            nlohmann::ordered_json documents = nlohmann::ordered_json::array();
            for (const QString& document : entry.first) documents.push_back(document.toStdString());
            items.emplace_back(value.toStdString(), std::move(documents));
        }
        // "objects" is replaced whole: values read from the history come first, in their order,
        // then new ones in the order recorded.
        history["objects"] = std::move(objects);
    }

private:
    using Entry = std::pair<QStringList, QSet<QString>>;
    // The set answers membership, while the list keeps first-seen order for store.
    static void add(Entry& entry, const QString& document) {
        if (entry.second.contains(document)) return;
        entry.second.insert(document);
        entry.first.push_back(document);
    }
    OrderedMap<QString, Entry> m_values;
};

// Value -> place in a vector of entries, by open addressing over (hash, place) pairs kept in one
// flat array. On a run of thousands of documents the index outgrows the processor caches, and a
// node-based hash costs two or three cache misses per look-up where this costs one.
class FlatIndex {
public:
    // The entry index for `value`, or -1; `equals(index)` compares the value with a stored entry.
    template <typename Equals>
    int find(std::uint32_t hash, Equals&& equals) const {
        // Each slot holds the hash in its high 32 bits and index + 1 in its low ones, so 0 marks
        // an empty slot and entry 0 can still be stored. Probing is linear from hash & m_mask, and
        // the hash is compared before equals is called. The load is kept at half or below, so an
        // empty slot always ends the probe.
        if (m_slots.empty()) return -1;
        for (std::size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const std::uint64_t held = m_slots[slot];
            if (held == 0) return -1;
            if (static_cast<std::uint32_t>(held >> 32) == hash && equals(static_cast<int>(held & 0xffffffffu) - 1))
                return static_cast<int>(held & 0xffffffffu) - 1;
        }
    }
    void insert(std::uint32_t hash, int index) {
        // The table grows before it would pass half full. With 1024 slots, inserting at count 512
        // tests 513 * 2 = 1026 > 1024 and doubles to 2048. The first insert creates 1024 slots.
        if ((m_count + 1) * 2 > m_slots.size()) grow();
        place(hash, index);
        ++m_count;
    }

private:
    // There is no duplicate check: callers call find first and insert only when it returns -1.
    void place(std::uint32_t hash, int index) {
        std::size_t slot = hash & m_mask;
        while (m_slots[slot] != 0) slot = (slot + 1) & m_mask;
        m_slots[slot] = (std::uint64_t(hash) << 32) | std::uint32_t(index + 1);
    }
    void grow() {
        std::vector<std::uint64_t> old = std::move(m_slots);
        // Sizes stay powers of two, so m_mask = size - 1 works as the modulo. Every held entry is
        // placed again under the new mask.
        m_slots.assign(old.empty() ? 1024 : old.size() * 2, 0);
        m_mask = m_slots.size() - 1;
        for (std::uint64_t held : old)
            if (held != 0) place(static_cast<std::uint32_t>(held >> 32), static_cast<int>(held & 0xffffffffu) - 1);
    }
    std::vector<std::uint64_t> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};

std::size_t processed_count(const nlohmann::ordered_json* history) {
    if (!history || !history->contains("processed_files")) return 0;
    const auto& entry = (*history)["processed_files"];
    // A missing or non-array "processed_files" counts as 0, which leaves every ГЧ at 0 in the
    // tables.
    return entry.is_array() ? entry.size() : 0;
}

}  // namespace

bool MatchTable::is_true(std::size_t row, int column) const {
    const auto& trues = rows[row].true_columns;
    // The binary search needs true_columns in ascending order; set_true and the table builders
    // keep it sorted.
    return std::binary_search(trues.begin(), trues.end(), column);
}

void MatchTable::set_true(std::size_t row, int column) {
    auto& trues = rows[row].true_columns;
    const auto at = std::lower_bound(trues.begin(), trues.end(), column);
    // Inserting at the lower bound keeps the order and skips a column already present.
    if (at == trues.end() || *at != column) trues.insert(at, column);
}

TableCell MatchTable::cell(std::size_t row, int column) const {
    if (column == 0) return rows[row].value;
    if (column == 1) return rows[row].frequency;
    // Column 2 is the global share only when the table has one; otherwise it falls through like
    // any other column. A true column reads true even inside the text range. A text column that is
    // not true reads as an empty string, and a place column reads as false.
    if (column == 2 && has_global()) return rows[row].global;
    if (is_true(row, column)) return true;
    if (column < text_columns) return QString();
    return false;
}

// Cells 0 and 1 must hold a string and a double, and cell 2 a double when has_global; std::get
// throws otherwise. text_columns starts at first_place_column and grows past any string cell, so a
// string at column 5 makes it at least 6. Only bools that are true are recorded.
MatchTable MatchTable::from_cells(QStringList columns, const std::vector<std::vector<TableCell>>& cells) {
    MatchTable table;
    table.columns = std::move(columns);
    table.text_columns = table.first_place_column();
    for (const auto& row : cells) {
        MatchRow out;
        out.value = std::get<QString>(row.at(0));
        out.frequency = std::get<double>(row.at(1));
        if (table.has_global()) out.global = std::get<double>(row.at(2));
        for (int c = table.first_place_column(); c < static_cast<int>(row.size()); ++c) {
            if (const bool* flag = std::get_if<bool>(&row[c]); flag && *flag) out.true_columns.push_back(c);
            if (std::holds_alternative<QString>(row[c]) && c >= table.text_columns) table.text_columns = c + 1;
        }
        table.rows.push_back(std::move(out));
    }
    return table;
}

Matches get_matches_from_data(const RunData& data, const MatchingOptions& options) {
    Matches matches;
    // Empty data gives empty matches and leaves the history untouched.
    if (data.empty()) return matches;
    std::optional<HistoryObjects> history;
    if (options.history) history.emplace(options.history);
    QSet<QString> target_values;
    for (const QString& type : match_types(options.custom_types)) {
        // value -> documents holding it, in run order; values in the order first met.
        std::vector<MatchEntry> entries;
        FlatIndex index;
        for (const auto& [document, document_data] : data) {
            const QStringList* values = document_data.find(type);
            if (!values) continue;
            for (const QString& value : *values) {
                const auto hash = static_cast<std::uint32_t>(qHash(value));
                int found = index.find(hash, [&](int at) { return entries[at].first == value; });
                if (found < 0) {
                    found = static_cast<int>(entries.size());
                    index.insert(hash, found);
                    entries.push_back({value, {}});
                }
                QStringList& holders = entries[found].second;
                // All of a document's values are walked before the next document, so comparing
                // with the last holder is enough to list each document once per value.
                if (holders.isEmpty() || holders.back() != document) holders.push_back(document);
            }
        }
        // A target that is set but absent from the data, or that has no values of this type,
        // leaves target_values empty and so drops every entry of the type.
        const bool only_target = !options.all_objects && options.target_document.has_value();
        target_values.clear();
        if (only_target) {
            if (const DocumentData* target = data.find(*options.target_document))
                if (const QStringList* values = target->find(type)) target_values = QSet<QString>(values->begin(), values->end());
        }
        std::vector<MatchEntry>& kept = matches[type];
        for (MatchEntry& entry : entries) {
            // The history records every entry of a global type before the target filter, so values
            // outside the target are still counted.
            if (history && FIELDS_TO_GLOBAL_SAVE.contains(type)) history->record(entry.first, entry.second);
            if (only_target && !target_values.contains(entry.first)) continue;
            kept.push_back(std::move(entry));
        }
    }
    if (history) history->store(*options.history);
    return matches;
}

QStringList source_columns_for(const nlohmann::ordered_json& sources, const QString& type) {
    QStringList columns;
    if (!sources.is_object()) return columns;
    const std::string key = type.toStdString();
    for (const auto& [section, fields] : sources.items()) {
        // Each section other than "osn" whose "SQL" object has a non-empty object under the type
        // name gives one column. For example, {"osn": …, "db": {"SQL": {"T": {"q": 1}}}} gives
        // ["db"] for type T.
        if (section == "osn" || !fields.is_object() || !fields.contains("SQL")) continue;
        const auto& sql = fields["SQL"];
        if (sql.is_object() && sql.contains(key) && sql[key].is_object() && !sql[key].empty())
            columns.push_back(QString::fromStdString(section));
    }
    return columns;
}

Tables get_tables_from_matches(const Matches& matches, const TableOptions& options) {
    Tables tables;
    const std::size_t processed = processed_count(options.history);
    const HistoryObjects history(options.history);
    for (const auto& [type, entries] : matches) {
        const QStringList sources = options.sources ? source_columns_for(*options.sources, type) : QStringList();
        // List columns: every list read, with its values of this type for look-up.
        std::vector<std::pair<QString, QSet<QString>>> lists;
        // Every list is kept here, even one without values of this type, so the in_lists indexes
        // line up with lists.
        if (options.lists) {
            for (const auto& [list, data] : *options.lists) {
                const QStringList* values = data.find(type);
                lists.push_back({list, values ? QSet<QString>(values->begin(), values->end()) : QSet<QString>()});
            }
        }
        QStringList others;
        for (const QString& document : options.document_names)
            if (!options.target_document || document != *options.target_document) others.push_back(document);
        const bool with_global = FIELDS_TO_GLOBAL_SAVE.contains(type);

        struct Row {
            QString value;
            double frequency;
            double global;
            std::vector<bool> in_lists;
            const QStringList* documents;
        };
        std::vector<Row> rows;
        for (const auto& [value, documents] : entries) {
            const int n = static_cast<int>(documents.size());
            // Strict mode drops values held by a single document. When lists are given, a
            // single-document value stays only if some list holds it.
            if (n == 1 && options.strict) continue;
            std::vector<bool> in_lists;
            bool in_any_list = false;
            for (const auto& list : lists) {
                in_lists.push_back(list.second.contains(value));
                in_any_list = in_any_list || in_lists.back();
            }
            if (options.lists && n == 1 && !in_any_list) continue;
            // ТЧ is the share of documents holding the value: 3 of 12 documents gives 0.25, and a
            // zero document_count gives 0. ГЧ is the history's document count for the value
            // divided by the number of processed files.
            Row row{value, options.document_count ? double(n) / options.document_count : 0.0, 0.0, in_lists, &documents};
            if (with_global && processed)
                row.global = double(history.count(value)) / double(processed);
            rows.push_back(std::move(row));
        }
        // A type with no kept rows gets no table.
        if (rows.empty()) continue;

        std::vector<int> kept_lists;
        // A list column appears only for a list holding some kept row, and a document column only
        // for a document holding one. The target column is added whenever a target is set.
        for (int i = 0; i < static_cast<int>(lists.size()); ++i)
            if (std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.in_lists[i]; })) kept_lists.push_back(i);
        QSet<QString> holding;
        for (const Row& row : rows)
            for (const QString& document : *row.documents) holding.insert(document);
        QStringList kept_others;
        for (const QString& document : others)
            if (holding.contains(document)) kept_others.push_back(document);

        MatchTable table;
        table.columns << "Значение" << "ТЧ";
        if (with_global) table.columns << "ГЧ";
        table.columns += sources;
        // text_columns ends after the source sections, whose cells are never set true here.
        table.text_columns = static_cast<int>(table.columns.size());
        const int lists_start = table.text_columns;
        for (int i : kept_lists) table.columns << lists[i].first;
        const int target_column = static_cast<int>(table.columns.size());
        if (options.target_document) table.columns << *options.target_document;
        const int others_start = static_cast<int>(table.columns.size());
        table.columns += kept_others;
        QHash<QString, int> document_column;
        for (int i = 0; i < kept_others.size(); ++i) document_column.insert(kept_others[i], others_start + i);

        // Rows are sorted by value in QString order.
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.value < b.value; });
        table.rows.reserve(rows.size());
        for (Row& row : rows) {
            MatchRow out{row.value, row.frequency, row.global, {}};
            for (int i = 0; i < static_cast<int>(kept_lists.size()); ++i)
                if (row.in_lists[kept_lists[i]]) out.true_columns.push_back(lists_start + i);
            if (options.target_document && row.documents->contains(*options.target_document))
                out.true_columns.push_back(target_column);
            for (const QString& document : *row.documents) {
                const auto found = document_column.constFind(document);
                if (found != document_column.constEnd()) out.true_columns.push_back(*found);
            }
            // Columns are pushed as lists, then target, then documents in holding order, which
            // need not be ascending; the sort restores the order is_true needs.
            std::sort(out.true_columns.begin(), out.true_columns.end());
            table.rows.push_back(std::move(out));
        }
        tables[type] = std::move(table);
    }
    return tables;
}

}  // namespace korval
