#pragma once
// The error report sent to the web application: a JSON object, URL-safe Base64 of its UTF-8 bytes
// read backwards, posted to an address that carries the date encoded the same way.

#include <QDate>

#include <string>
#include <string_view>

namespace korval {

inline constexpr const char* PARSER_VERSION = "2.3";

// URL-safe Base64 of the bytes, then the text reversed character by character.
std::string encode_report_text(std::string_view utf8);

// {"traceback": ..., "version": "2.3", "description": ...} with non-ASCII characters unescaped.
std::string error_report_json(const std::string& traceback, const std::string& description);

// base + "google_negative_search/" + encoded date + "/sem/", percent-quoted except "/" and ":".
std::string error_report_url(const std::string& base_address, const QDate& date);

// Percent-encodes every byte but letters, digits, "_.-~" and the characters of `safe`.
std::string percent_quote(std::string_view text, std::string_view safe);

struct HttpPostResult {
    bool sent = false;       // a response arrived (its status is not judged)
    long status = 0;
    std::string error;       // transport failure text
};

HttpPostResult http_post(const std::string& url, const std::string& body, long timeout_seconds = 15);

}  // namespace korval
