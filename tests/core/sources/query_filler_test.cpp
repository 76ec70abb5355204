/*
 * Exercises fill_template and its URL and header variants, which replace {name} placeholders using
 * a QueryFiller. The filler is built from a node object, an optional list of required names, a
 * SecretStore and a ValueStore. Names starting with $ read the value store, and names starting
 * with % hold a secret key that the secret store resolves. Other names read node attributes. The
 * fixture owns both stores, so each test starts with LAST_INN set and only the fixture's one
 * secret stored.
 */
#include "sources/query_filler.h"
#include "sources/secret_store.h"
#include "sources/value_store.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

class QueryFillerTest : public ::testing::Test {
protected:
    QueryFillerTest() {
        m_values.set("LAST_INN", "7707083893");
        // %пароль holds a key issued by this fixture's store, while %чужой holds text this store
        // never issued.
        m_node = {{"ИНН ФЛ", "500100732259"}, {"Сумма", 12.5},         {"Число", 7},
                  {"Флаг", true},             {"Пусто", ""},           {"%пароль", m_secrets.put("пароль-123")},
                  {"%чужой", "0123abcd"},     {"Скобки", "{ИНН ФЛ}"}, {"Нуль", nullptr}};
    }

    std::string fill(const std::string& text, std::optional<std::vector<std::string>> required = std::nullopt) {
        return fill_template(text, QueryFiller(m_node, std::move(required), &m_secrets, &m_values));
    }

    ValueStore m_values;
    SecretStore m_secrets;
    Json m_node;
};

TEST_F(QueryFillerTest, PlaceholdersFillFromNodeStoreAndSecrets) {
    // Doubled braces stand for a single brace, numbers print as written, true prints as True and
    // null as empty. Missing names, unset $ names, empty values and unknown secret keys all give
    // empty text, and a filled value is never expanded again.
    const std::pair<const char*, const char*> cases[] = {
        {"{ИНН ФЛ} then {$LAST_INN}", "500100732259 then 7707083893"},
        {"{{x}}", "{x}"},
        {"{{{ИНН ФЛ}}}", "{500100732259}"},
        {"}}{{", "}{"},
        {"{Сумма}|{Число}|{Флаг}|{Нуль}", "12.5|7|True|"},
        {"[{Нет}][{$NEVER_SET}][{Пусто}]", "[][][]"},
        {"{%пароль}", "пароль-123"},
        {"[{%чужой}][{%нет}]", "[][]"},  // a key from another run, an attribute the node lacks
        {"{Скобки}", "{ИНН ФЛ}"},        // a value is never read as a template
        {"no placeholders", "no placeholders"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(fill(text), expected) << text;
}

TEST_F(QueryFillerTest, MalformedTemplatesAndMissingRequiredValuesFail) {
    // A name may not be empty or contain ., [, : or !, and a lone or nested brace counts as
    // unpaired. Each message quotes the offending name or the whole template.
    const std::pair<const char*, const char*> cases[] = {
        {"{a.b}", "Недопустимое имя параметра в шаблоне: a.b"},
        {"{a[0]}", "Недопустимое имя параметра в шаблоне: a[0]"},
        {"{a:>5}", "Недопустимое имя параметра в шаблоне: a:>5"},
        {"{a!r}", "Недопустимое имя параметра в шаблоне: a!r"},
        {"{}", "Недопустимое имя параметра в шаблоне: "},
        {"{a", "Непарная фигурная скобка в шаблоне: {a"},
        {"a}", "Непарная фигурная скобка в шаблоне: a}"},
        {"{a{b}}", "Непарная фигурная скобка в шаблоне: {a{b}}"},
    };
    for (const auto& [text, message] : cases) {
        try {
            fill(text);
            ADD_FAILURE() << text;
        } catch (const QueryFillError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
    // A required name fails when its value is empty as well as when it is absent.
    const std::vector<std::string> required{"ИНН ФЛ", "Пусто", "Нет"};
    EXPECT_EQ(fill("{ИНН ФЛ}", required), "500100732259");
    for (const char* name : {"Пусто", "Нет"}) {
        try {
            fill(std::string("{") + name + "}", required);
            ADD_FAILURE() << name;
        } catch (const QueryFillError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Отсутствует обязательный параметр: ") + name);
        }
    }
    // template_names lists names in order, keeps repeats and skips escaped braces.
    EXPECT_EQ(template_names("{a} {{b}} {в г} {a}"), (std::vector<std::string>{"a", "в г", "a"}));
}

TEST_F(QueryFillerTest, UrlValuesCannotChangeTheRequestAndHeaderValuesStayOneLine) {
    m_node["q"] = "a/../b?x=1&y=2#f г";
    const QueryFiller filler(m_node, std::nullopt, &m_secrets, &m_values);
    // Each value is percent-encoded as UTF-8 in both path and query, so a /, ?, & or # inside it
    // cannot add path segments or parameters, while the template's own ? and & stay.
    EXPECT_EQ(fill_url_template("https://h/api/{q}?inn={ИНН ФЛ}&q={q}", filler),
              "https://h/api/a%2F..%2Fb%3Fx%3D1%26y%3D2%23f%20%D0%B3?inn=500100732259&q=a%2F..%2Fb%3Fx%3D1%26y%3D2%23f%20%D0%B3");
    m_node["h"] = "token\r\nX-Admin: 1";
    // CR and LF are each replaced by a blank, so the two characters become two spaces and no extra
    // header line can appear.
    EXPECT_EQ(fill_header_template("Bearer {h}", QueryFiller(m_node, std::nullopt, &m_secrets, &m_values)),
              "Bearer token  X-Admin: 1");
}

TEST(SecretStore, KeysAreKeyedPerRunNotAHashOfTheValue) {
    SecretStore first;
    SecretStore second;
    // The same value put twice into one store returns the same key. Another store issues a
    // different key and cannot resolve this store's key.
    const std::string key = first.put("пароль-123");
    EXPECT_EQ(first.put("пароль-123"), key) << "one value keeps one key within a run";
    EXPECT_NE(second.put("пароль-123"), key) << "another run gives another key";
    EXPECT_EQ(first.value(key), std::string("пароль-123"));
    EXPECT_EQ(second.value(key), std::nullopt);
    // The key contains no part of the value and does not begin the SHA-256 hex digest of it.
    EXPECT_EQ(key.find("пароль"), std::string::npos);
    const std::string digest =
        QCryptographicHash::hash(QByteArray("пароль-123"), QCryptographicHash::Sha256).toHex().toStdString();
    EXPECT_NE(digest.find(key), 0u) << "not a plain digest of the value";
    // size counts distinct values, so two puts of one value count once.
    EXPECT_EQ(first.size(), 1u);
}

}  // namespace
}  // namespace korval
