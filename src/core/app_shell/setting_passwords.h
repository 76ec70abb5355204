#pragma once
// Passwords of the settings file: stored as Fernet tokens under the installation's settings key,
// held as plain text in memory.

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korval {

std::string encrypt_setting_password(std::string_view plain);
// nullopt when the text is not a token made under the settings key.
std::optional<std::string> decrypt_setting_password(std::string_view token);

// The plain text of a stored password. A value that does not decrypt is taken as plain text (written
// before passwords were encrypted, or typed into the file by hand): it is encrypted at the next save.
// `where` names the field in the warning logged then; the value itself is never logged.
std::string stored_password_to_plain(std::string_view stored, std::string_view where);

// A copy of the source sections (section name → fields) with every password field encrypted, the
// passwords held inside stored templates included (see for_each_template_password).
nlohmann::ordered_json with_encrypted_passwords(const nlohmann::ordered_json& sections);

// Calls `visit` on every password kept inside the templates of one source section: the "password" of
// an element of a template record that holds {"auth_type": {"params": {"password": ...}}} (the HTTP
// Basic authentication of API templates). `where` names the template for messages.
void for_each_template_password(nlohmann::ordered_json& section, const std::string& section_name,
                                const std::function<void(nlohmann::ordered_json& password,
                                                         const std::string& where)>& visit);

}  // namespace korval
