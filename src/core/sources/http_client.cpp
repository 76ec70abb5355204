/*
 * Wraps one libcurl easy handle that is configured once and reused by every request, so
 * connections can be kept between calls. The constructor sets certificate checks, time limits,
 * redirect and protocol limits and the body callback. set_auth replaces the credentials between
 * requests. get and post both go through perform, which sets the per-request URL, headers and
 * body, runs the transfer and then clears the pointers to its locals. Transport failures throw
 * HttpError, while an HTTP error status comes back as a normal response. url_with_query builds
 * query strings for GET requests.
 */
#include "sources/http_client.h"

#include "sources/query_filler.h"

#include <QString>

#include <curl/curl.h>

#include <mutex>

namespace korval {

namespace {

// Body callback: returning the full byte count tells libcurl every byte was taken; any smaller
// value would abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

CURL* handle_of(void* handle) { return static_cast<CURL*>(handle); }

// Answers are read as UTF-8; bytes that are not become U+FFFD, so a row never holds text that
// cannot be written out again.
std::string utf8_text(const std::string& bytes) {
    // fromRawData does not copy, which holds here because `bytes` outlives the conversion.
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
    return QString::fromUtf8(raw).toStdString();
}

}  // namespace

HttpClient::HttpClient(std::string ca_file, double timeout_seconds) {
    static std::once_flag once;
    // call_once makes the global init run a single time across every client and thread, before the
    // first handle is made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_handle = curl_easy_init();
    if (!m_handle) throw HttpError("curl_easy_init failed");
    CURL* curl = handle_of(m_handle);
    m_options.verify_peer = true;
    m_options.verify_host = true;
    // Fractions of a millisecond are cut off: 2.5 seconds gives 2500.
    m_options.timeout_ms = static_cast<long>(timeout_seconds * 1000);
    m_options.ca_file = std::move(ca_file);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_options.ca_file.empty()) {
        // The file is read besides the system's roots: the system folder stays in use.
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_options.ca_file.c_str());
        const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
        if (version && version->capath) curl_easy_setopt(curl, CURLOPT_CAPATH, version->capath);
    }
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, m_options.timeout_ms);
    // The same limit bounds both the connection phase and the whole transfer.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, m_options.timeout_ms);
    // Time-outs then use no signals, which matters when requests run off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Limiting redirect targets too keeps a redirect from switching to a protocol other than HTTP
    // or HTTPS.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Korval");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
}

HttpClient::~HttpClient() {
    if (m_handle) curl_easy_cleanup(handle_of(m_handle));
}

void HttpClient::set_auth(const HttpAuth& auth) {
    CURL* curl = handle_of(m_handle);
    m_options.auth = auth.kind;
    // Every call first clears all credentials and delegation, so switching from Basic to Negotiate
    // leaves no old password on the handle.
    m_options.delegation = false;
    curl_easy_setopt(curl, CURLOPT_USERNAME, nullptr);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
    curl_easy_setopt(curl, CURLOPT_USERPWD, nullptr);
    curl_easy_setopt(curl, CURLOPT_GSSAPI_DELEGATION, CURLGSSAPI_DELEGATION_NONE);
    switch (auth.kind) {
    case HttpAuthKind::None:
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        break;
    case HttpAuthKind::Basic:
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, auth.username.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, auth.password.c_str());
        break;
    case HttpAuthKind::Negotiate:
        // The ticket of the logged-in user: no name or password of our own. Mutual authentication
        // is not demanded; the server may use the delegated credentials further on.
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_NEGOTIATE);
        // An empty name and password (":") is what makes libcurl start Negotiate with the current
        // user's ticket.
        curl_easy_setopt(curl, CURLOPT_USERPWD, ":");
        curl_easy_setopt(curl, CURLOPT_GSSAPI_DELEGATION, CURLGSSAPI_DELEGATION_FLAG);
        m_options.delegation = true;
        break;
    }
}

HttpResponse HttpClient::get(const std::string& url, const HttpHeaders& headers) {
    return perform(url, headers, nullptr);
}

HttpResponse HttpClient::post(const std::string& url, const HttpHeaders& headers, const std::string& body) {
    return perform(url, headers, &body);
}

HttpResponse HttpClient::perform(const std::string& url, const HttpHeaders& headers, const std::string* body) {
    CURL* curl = handle_of(m_handle);
    // The header list is owned by this pointer, so it is freed on every exit, including the throw
    // inside `add`.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> list(nullptr, curl_slist_free_all);
    const auto add = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (!grown) throw HttpError("Cannot build the request headers");
        // The grown list usually has the same head pointer; releasing first keeps reset from
        // freeing the list it has just taken back.
        list.release();
        list.reset(grown);
    };
    // An empty value becomes "Name;", which libcurl sends as a header with an empty value; "Name:"
    // would remove the header instead.
    for (const auto& [name, value] : headers) add(value.empty() ? name + ";" : name + ": " + value);
    // An empty "Expect:" stops libcurl from waiting for a 100-continue before sending the body.
    if (body) add("Expect:");
    HttpResponse response;
    std::string raw_body;
    // Zero-filled, so an empty buffer after a failure falls back to curl_easy_strerror.
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &raw_body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS; the caller's body stays alive until perform returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    } else {
        // Needed because the handle is reused: it switches the method back after an earlier post.
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode code = curl_easy_perform(curl);
    long opened = 0;
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &opened);
    // Counted before the result is checked, so a failed request's connections are counted too.
    m_connections += static_cast<std::size_t>(opened);
    // The list and the error buffer are locals; the handle must not keep pointers to them after
    // return.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code != CURLE_OK) {
        const std::string reason = error[0] ? error : curl_easy_strerror(code);
        throw HttpError(reason);
    }
    // Reached for any status, so a 404 answer returns normally with status 404.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    const char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    if (type) response.content_type = type;
    response.body = utf8_text(raw_body);
    return response;
}

std::string url_with_query(const std::string& url, const std::vector<std::pair<std::string, std::string>>& params) {
    // With no parameters the URL comes back untouched, even with a trailing "?".
    if (params.empty()) return url;
    std::string query;
    for (const auto& [key, value] : params) {
        if (!query.empty()) query += '&';
        query += percent_encode(key) + "=" + percent_encode(value);
    }
    const std::size_t fragment = url.find('#');
    const std::string head = url.substr(0, fragment);
    const std::string tail = fragment == std::string::npos ? "" : url.substr(fragment);
    // No joint is added when the head already ends in "?" or "&"; an empty head has no "?", so
    // back() is never called on it.
    const char joint = head.find('?') == std::string::npos ? '?' : (head.back() == '?' || head.back() == '&' ? '\0' : '&');
    return joint ? head + joint + query + tail : head + query + tail;
}

}  // namespace korval
