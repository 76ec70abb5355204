/*
 * Registers the program's SQL functions on a connection of either engine. Each registration
 * carries a heap FunctionData holding the registering table and, for the cleaners, the cleaner to
 * run; the engine frees it through destroy_data. Every callback is instantiated once for the plain
 * engine and once for the cipher engine. This is because the user data can only be read back
 * through the engine that made the context, and only then is the stored table usable. guarded
 * wraps each body, so a C++ exception becomes an SQL error instead of crossing the engine's C
 * frames.
 */
#include "sources/sqlite_functions.h"

#include "extraction/objects_processing.h"
#include "extraction/regex_dialect.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <utility>

namespace korval {

namespace {

// The cleaners by SQL name, with the object type whose cleaner each runs.
const std::vector<std::pair<std::string, QString>>& cleaner_functions() {
    // Registration order follows this list after the four built-ins. Each type text is passed to
    // ObjectsProcessingFactory::get_function to pick the cleaner.
    static const std::vector<std::pair<std::string, QString>> functions = {
        {"clean_itn_fl", "ИНН ФЛ"},
        {"clean_itn_ul", "ИНН ЮЛ"},
        {"clean_full_initials", "ФИО"},
        {"clean_initials_with_dots", "Инициалы"},
        {"clean_surnames", "Фамилия"},
        {"clean_short_initials", "Фамилия и имя"},
        {"clean_companies", "Компания"},
        {"clean_titles", "Наименование"},
        {"clean_phone_numbers", "Номер телефона"},
        {"clean_addresses", "Адрес"},
        {"clean_bank_cards", "Банковская карта"},
        {"clean_passports", "Паспорт РФ"},
        {"clean_dates", "Дата"},
    };
    return functions;
}

// Owned by the engine after registration and deleted through destroy_data when the function is
// dropped.
struct FunctionData {
    const SqliteApi* api;
    ObjectsProcessingFactory::Cleaner cleaner;
};

// The text form of an argument: numbers as SQLite writes them, null as empty text.
QString argument_text(const SqliteApi& api, sqlite3_value* value) {
    // value_text converts a number to text and returns null for SQL NULL. value_bytes is read
    // after it, so the length counts the converted text.
    const unsigned char* text = api.value_text(value);
    if (!text) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(text), api.value_bytes(value));
}

void set_text(const SqliteApi& api, sqlite3_context* context, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, because the QByteArray dies when this
    // function returns.
    api.result_text(context, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
}

// Each engine reads its own context: the user data is reached through the calling engine's table,
// which is the one that registered the function.
template <bool Cipher>
const SqliteApi& engine() {
    if constexpr (Cipher) {
        // Registered only on connections of the loaded engine, so it is there.
        static const SqliteApi* loaded = SqliteApi::cipher();
        return *loaded;
    } else {
        return SqliteApi::plain();
    }
}

template <bool Cipher, typename Body>
void guarded(sqlite3_context* context, sqlite3_value** argv, Body body) {
    // The table stored in FunctionData is unknown until the user data has been read, so this first
    // call goes through the engine picked at compile time.
    const auto* data = static_cast<const FunctionData*>(engine<Cipher>().user_data(context));
    try {
        body(*data, argv);
    } catch (const std::exception& error) {
        // A length of -1 makes the engine read the message up to its terminating NUL.
        data->api->result_error(context, error.what(), -1);
    } catch (...) {
        data->api->result_error(context, "function failed", -1);
    }
}

template <bool Cipher>
void sql_regexp(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded<Cipher>(context, argv, [context](const FunctionData& data, sqlite3_value** args) {
        // The first argument is the pattern and the second is the text. All matches are joined
        // with single spaces, and no match gives empty text.
        const QRegularExpression expression = compiled_expression(argument_text(*data.api, args[0]));
        QStringList found;
        for (const MatchValue& match : find_all(expression, argument_text(*data.api, args[1])))
            found << joined_match(match);
        set_text(*data.api, context, found.join(' '));
    });
}

template <bool Cipher>
void sql_concat(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded<Cipher>(context, argv, [context](const FunctionData& data, sqlite3_value** args) {
        // NULL arguments read as empty text, so concat(NULL, 'b') gives ", b" and concat('a', 'b')
        // gives "a, b".
        set_text(*data.api, context, argument_text(*data.api, args[0]) + ", " + argument_text(*data.api, args[1]));
    });
}

template <bool Cipher>
void sql_uppercase(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded<Cipher>(context, argv, [context](const FunctionData& data, sqlite3_value** args) {
        set_text(*data.api, context, argument_text(*data.api, args[0]).toUpper());
    });
}

template <bool Cipher>
void sql_initcap(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded<Cipher>(context, argv, [context](const FunctionData& data, sqlite3_value** args) {
        const QString text = argument_text(*data.api, args[0]);
        if (text.isEmpty()) return set_text(*data.api, context, text);
        // A character outside the basic plane is two code units: keep them together.
        const int first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
        // Only the first character is upper-cased and the rest lower-cased, so "иВАН" becomes
        // "Иван".
        set_text(*data.api, context, text.left(first).toUpper() + text.mid(first).toLower());
    });
}

// The single argument as a one-element list; the first cleaned value, or empty text.
template <bool Cipher>
void sql_cleaner(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded<Cipher>(context, argv, [context](const FunctionData& data, sqlite3_value** args) {
        // The cleaner is called with no second context (nullptr); only its first result is kept.
        const std::vector<MatchValue> values{MatchValue{argument_text(*data.api, args[0])}};
        const QStringList cleaned = data.cleaner(values, nullptr);
        set_text(*data.api, context, cleaned.isEmpty() ? QString() : cleaned.first());
    });
}

void destroy_data(void* data) { delete static_cast<FunctionData*>(data); }

}  // namespace

const std::vector<std::string>& sqlite_function_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"regexp", "concat", "uppercase", "initcap"};
        for (const auto& [name, type] : cleaner_functions()) list.push_back(name);
        return list;
    }();
    return names;
}

bool register_sqlite_functions(const SqliteApi& api, sqlite3* db) {
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    // Tables are compared by address: any table other than the plain one picks the cipher
    // instantiations.
    const bool cipher = &api != &SqliteApi::plain();
    // SQLITE_DETERMINISTIC tells the engine that the result depends only on the arguments.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    auto add = [&](const std::string& name, int arguments, Function function, ObjectsProcessingFactory::Cleaner cleaner) {
        auto* data = new FunctionData{&api, std::move(cleaner)};
        // The engine owns `data` from here, also when registering fails.
        return api.create_function_v2(db, name.c_str(), arguments, flags, data, function, nullptr, nullptr,
                                      destroy_data) == SQLITE_OK;
    };
    // Each add is evaluated before `&& ok`, so every function is still attempted after an earlier
    // one fails.
    bool ok = add("regexp", 2, cipher ? sql_regexp<true> : sql_regexp<false>, {});
    ok = add("concat", 2, cipher ? sql_concat<true> : sql_concat<false>, {}) && ok;
    ok = add("uppercase", 1, cipher ? sql_uppercase<true> : sql_uppercase<false>, {}) && ok;
    ok = add("initcap", 1, cipher ? sql_initcap<true> : sql_initcap<false>, {}) && ok;
    for (const auto& [name, type] : cleaner_functions())
        ok = add(name, 1, cipher ? sql_cleaner<true> : sql_cleaner<false>, ObjectsProcessingFactory::get_function(type)) && ok;
    return ok;
}

}  // namespace korval
