/*
 * Builds and sends an error report. The JSON body from error_report_json goes through
 * encode_report_text, error_report_url encodes the date the same way into the address, and
 * http_post delivers the body with libcurl. Only libcurl's one-time global setup is kept as state.
 */
#include "app_shell/error_report.h"

#include <QByteArray>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

namespace korval {

std::string encode_report_text(std::string_view utf8) {
    const QByteArray encoded = QByteArray(utf8.data(), static_cast<int>(utf8.size()))
                                   .toBase64(QByteArray::Base64UrlEncoding);
    std::string text = encoded.toStdString();
    // The reversal comes after Base64, so a reader must reverse the text first; e.g. "foo" gives
    // "Zm9v", which is sent as "v9mZ".
    std::reverse(text.begin(), text.end());
    return text;
}

std::string error_report_json(const std::string& traceback, const std::string& description) {
    // Written with the separators ", " and ": " and non-ASCII characters as they are.
    auto quoted = [](const std::string& s) {
        // Arguments are no indentation, ensure_ascii false so Cyrillic stays unescaped, and
        // replace so invalid UTF-8 is substituted instead of throwing.
        return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    return "{\"traceback\": " + quoted(traceback) + ", \"version\": " + quoted(PARSER_VERSION) +
           ", \"description\": " + quoted(description) + "}";
}

std::string percent_quote(std::string_view text, std::string_view safe) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Unreserved characters and those in `safe` stay literal; e.g. with safe "/:" the text "a
        // b/" becomes "a%20b/".
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '.' || c == '-' || c == '~' || safe.find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble, then low nibble, in upper case: byte 0xE2 gives "%E2".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string error_report_url(const std::string& base_address, const QDate& date) {
    const std::string day = date.toString("dd.MM.yyyy").toStdString();
    return percent_quote(base_address + "google_negative_search/" + encode_report_text(day) + "/sem/", "/:");
}

HttpPostResult http_post(const std::string& url, const std::string& body, long timeout_seconds) {
    static std::once_flag once;
    // libcurl's global setup must run before the first handle; call_once also covers two threads
    // posting for the first time together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpPostResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // The response body is dropped. Returning size*n tells libcurl that every byte was taken;
    // without a write function libcurl would print the body to standard output.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t n, void*) { return size * n; });
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        result.sent = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    } else {
        result.error = error[0] ? error : curl_easy_strerror(code);
    }
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace korval
