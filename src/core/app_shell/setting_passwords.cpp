/*
 * Converts settings passwords between the plain text held in memory and Fernet tokens made under
 * the installation's settings key. When saving, with_encrypted_passwords copies the source
 * sections and encrypts two kinds of password: the top-level password fields of each section, and
 * those nested in its SQL templates, which it reaches through for_each_template_password. When
 * loading, stored_password_to_plain turns each stored value back into plain text, and keeps the
 * stored text as it is when it does not decrypt.
 */
#include "app_shell/setting_passwords.h"

#include "app_shell/crypto.h"
#include "app_shell/installation.h"
#include "app_shell/logger.h"
#include "app_shell/settings_constants.h"

namespace korval {

using nlohmann::ordered_json;

std::string encrypt_setting_password(std::string_view plain) {
    return Fernet(installation_secrets().settings_key).encrypt(plain);
}

std::optional<std::string> decrypt_setting_password(std::string_view token) {
    return Fernet(installation_secrets().settings_key).decrypt(token);
}

std::string stored_password_to_plain(std::string_view stored, std::string_view where) {
    // An empty stored value stays empty and is never passed to decryption.
    if (stored.empty()) return {};
    if (auto plain = decrypt_setting_password(stored)) return *std::move(plain);
    log().warning(percent_format("Stored password of %s does not decrypt with the settings key; it is taken as "
                                 "plain text and will be stored encrypted at the next save",
                                 {where}));
    return std::string(stored);
}

ordered_json with_encrypted_passwords(const ordered_json& sections) {
    ordered_json copy = sections;
    // A root that is not an object comes back unchanged.
    if (!copy.is_object()) return copy;
    // One cipher, built once, serves every field of every section.
    const Fernet cipher(installation_secrets().settings_key);
    for (auto& [name, section] : copy.items()) {
        if (!section.is_object()) continue;
        for (auto& field : section.items())
            if (is_password_field(field.key()) && field.value().is_string())
                field.value() = cipher.encrypt(field.value().get<std::string>());
        // Template passwords sit deeper than the top-level fields, so this second pass reaches
        // them. The location text is not needed here.
        for_each_template_password(section, name, [&](ordered_json& password, const std::string&) {
            password = cipher.encrypt(password.get<std::string>());
        });
    }
    return copy;
}

void for_each_template_password(ordered_json& section, const std::string& section_name,
                                const std::function<void(ordered_json&, const std::string&)>& visit) {
    // Any level that lacks the expected key or has the wrong JSON kind is skipped without error,
    // so partial or hand-edited sections never throw here.
    if (!section.is_object()) return;
    const auto sql = section.find("SQL");
    if (sql == section.end() || !sql->is_object()) return;
    for (auto& [type, templates] : sql->items()) {
        if (!templates.is_object()) continue;
        for (auto& [name, record] : templates.items()) {
            if (!record.is_array()) continue;
            for (auto& element : record) {
                if (!element.is_object()) continue;
                const auto auth = element.find("auth_type");
                if (auth == element.end() || !auth->is_object()) continue;
                const auto params = auth->find("params");
                if (params == auth->end() || !params->is_object()) continue;
                // The location reads "Section" / "type" / "name", built from the section, the type
                // key under SQL and the template key.
                for (auto& field : params->items())
                    if (is_password_field(field.key()) && field.value().is_string())
                        visit(field.value(), "\"" + section_name + "\" / \"" + type + "\" / \"" + name + "\"");
            }
        }
    }
}

}  // namespace korval
