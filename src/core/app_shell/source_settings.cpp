/*
 * Turns JSON settings sections into typed structs, taking each field from its stored Russian key
 * or from its English name. Every from_json builds a SectionReader over the section, which refuses
 * a non-object at construction. Each field is then read through text, truth or
 * lenient_whole_number. A missing required field or a value of the wrong type throws
 * SettingsValidationError, and the message starts with the model name given to the reader. The
 * three connection sections share read_connection for their four common fields.
 */
#include "app_shell/source_settings.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace korval {

using nlohmann::ordered_json;

namespace {

// Reads one field of a section by its Russian key, else by its English name.
class SectionReader {
public:
    // The reader holds only a reference to the section, so it must not outlive it; here each
    // reader lives within a single from_json call.
    SectionReader(std::string model, const ordered_json& section) : m_model(std::move(model)), m_section(section) {
        if (!section.is_object()) throw SettingsValidationError(m_model + ": the section is not a mapping");
    }

    const ordered_json* find(const char* key, const char* field) const {
        // The Russian key is tried first, so when a section holds both "Пароль" and "password",
        // the Russian value is the one read.
        for (const char* name : {key, field}) {
            const auto found = m_section.find(name);
            if (found != m_section.end()) return &*found;
        }
        return nullptr;
    }

    std::string text(const char* key, const char* field, std::optional<std::string> fallback = std::nullopt) const {
        const ordered_json* value = find(key, field);
        // missing returns T only so that it can stand in either branch of this conditional; it
        // never returns. A fallback makes the field optional, as with "password" below.
        if (!value) return fallback ? *fallback : missing<std::string>(key, field);
        if (!value->is_string()) wrong(key, field, "text");
        return value->get<std::string>();
    }

    bool truth(const char* key, const char* field, bool fallback) const {
        const ordered_json* value = find(key, field);
        if (!value) return fallback;
        if (!value->is_boolean()) wrong(key, field, "a truth value");
        return value->get<bool>();
    }

    // A whole number; text that is empty or not a number counts as 0.
    int lenient_whole_number(const char* key, const char* field) const {
        const ordered_json* value = find(key, field);
        if (!value) return missing<int>(key, field);
        // Integers outside the int range are clamped: 5000000000 becomes 2147483647.
        if (value->is_number_integer()) return clamp(value->get<std::int64_t>());
        if (value->is_number_float()) {
            const double number = value->get<double>();
            // A float is taken only when it holds a whole value: 7.0 gives 7, while 7.5 is
            // refused.
            if (std::isfinite(number) && number == std::floor(number)) return clamp(static_cast<std::int64_t>(number));
            wrong(key, field, "a whole number");
        }
        if (value->is_string()) {
            const auto text = value->get<std::string>();
            std::int64_t number = 0;
            // from_chars must consume the whole text, so "30" gives 30. The texts "", " 30" and
            // "30d" all give 0 rather than an error.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            return error == std::errc() && end == text.data() + text.size() ? clamp(number) : 0;
        }
        // Anything else, such as a boolean, an array or null, is refused.
        wrong(key, field, "a whole number");
    }

private:
    static int clamp(std::int64_t number) {
        if (number > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
        if (number < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
        return static_cast<int>(number);
    }

    template <typename T>
    [[noreturn]] T missing(const char* key, const char* field) const {
        throw SettingsValidationError(m_model + ": the field \"" + key + "\" (" + field + ") is required");
    }

    [[noreturn]] void wrong(const char* key, const char* field, const char* kind) const {
        throw SettingsValidationError(m_model + ": the field \"" + key + "\" (" + field + ") must be " + kind);
    }

    std::string m_model;
    const ordered_json& m_section;
};

template <typename T>
T read_connection(const char* model, const ordered_json& section) {
    const SectionReader reader(model, section);
    // T must have these four text fields. Only the password may be absent, and then it becomes "".
    T settings;
    settings.server_address = reader.text("Адрес сервера", "server_address");
    settings.db_name = reader.text("Название БД", "db_name");
    settings.username = reader.text("Имя пользователя", "username");
    settings.password = reader.text("Пароль", "password", "");
    return settings;
}

}  // namespace

SQLiteSettings SQLiteSettings::from_json(const ordered_json& section) {
    const SectionReader reader("SQLiteSettings", section);
    SQLiteSettings settings;
    settings.db_path = reader.text("Путь к файлу БД", "db_path");
    settings.backup_path = reader.text("Путь для резервного копирования", "backup_path");
    settings.backup_duration = reader.lenient_whole_number("Хранение архива, (дней)", "backup_duration");
    settings.use_encryption = reader.truth("Использовать шифрование БД", "use_encryption", false);
    settings.password = reader.text("Пароль", "password", "");
    return settings;
}

OracleSettings OracleSettings::from_json(const ordered_json& section) {
    OracleSettings settings = read_connection<OracleSettings>("OracleSettings", section);
    // A second reader over the same section reads the optional driver, which read_connection does
    // not read.
    settings.odbc_driver = SectionReader("OracleSettings", section).text("ODBC-драйвер", "odbc_driver", "");
    return settings;
}

PostgresSettings PostgresSettings::from_json(const ordered_json& section) {
    return read_connection<PostgresSettings>("PostgresSettings", section);
}

OrientDBSettings OrientDBSettings::from_json(const ordered_json& section) {
    OrientDBSettings settings = read_connection<OrientDBSettings>("OrientDBSettings", section);
    settings.use_http = SectionReader("OrientDBSettings", section).truth("HTTP-соединение", "use_http", false);
    return settings;
}

APISettings APISettings::from_json(const ordered_json& section) {
    // The reader is built only to check that the section is a mapping. These models carry no
    // fields, so nothing else is read.
    SectionReader("APISettings", section);
    return {};
}

AppSettings AppSettings::from_json(const ordered_json& section) {
    SectionReader("AppSettings", section);
    return {};
}

MapperSettings MapperSettings::from_json(const ordered_json& section) {
    const SectionReader reader("MapperSettings", section);
    return {reader.text("Адрес сервера", "base_url")};
}

RegisterSettings RegisterSettings::from_json(const ordered_json& section) {
    // When the record's own name is a string, it goes into the label so that an error points at
    // the record, e.g. Section "register", record "orders": the field "query" (query) is required.
    std::string label = "Section \"register\"";
    if (section.is_object())
        if (const auto name = section.find("name"); name != section.end() && name->is_string())
            label += ", record \"" + name->get<std::string>() + "\"";
    const SectionReader reader(std::move(label), section);
    // Here "name" is required, unlike in from_record, where the key supplies it.
    return {reader.text("name", "name"), reader.text("type", "type"), reader.text("query", "query")};
}

RegisterSettings RegisterSettings::from_record(const std::string& name, const ordered_json& record) {
    const SectionReader reader("Section \"register\", record \"" + name + "\"", record);
    return {name, reader.text("type", "type"), reader.text("query", "query")};
}

}  // namespace korval
