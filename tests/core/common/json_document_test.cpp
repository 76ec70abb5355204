// The ASCII-escaped JSON text matches the library's own, byte for byte.

#include "common/json_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace korval {
namespace {

using nlohmann::ordered_json;

std::string library(const ordered_json& value) {
    return value.dump(-1, ' ', true, ordered_json::error_handler_t::ignore);
}

TEST(JsonDocument, AsciiTextIsTheLibrarysText) {
    // The cases cover Cyrillic keys kept in insertion order, every class of escaped character, a
    // character outside the basic plane, broken UTF-8, NaN, negative zero, the largest unsigned
    // 64-bit value, a set (dumped as an array) and empty containers.
    const std::vector<ordered_json> values = {
        ordered_json::parse(R"j({"Группа ИНН ЮЛ-1(3)":{"content":{"meta":{"type":"ИНН ЮЛ","grouped":true},
            "data":{"RELEVANCE":0.49,"Размер":1024,"Пусто":null,"Знак":-7}},"position":[1.5,-280.0]}})j"),
        ordered_json("кавычка \" обратная \\ перевод\nстроки\tтаб \b\f\r управляющий \x01 \x1f удаление \x7f"),
        ordered_json("вне плоскости: \xF0\x9F\x98\x80, евро \xE2\x82\xAC, ё"),
        ordered_json("битые байты: \xFF\xC3 хвост \xE2\x82"),
        ordered_json::array({1.0, 0.1, 1e20, 1e-7, 123456.789, std::nan(""), -0.0, 18446744073709551615ull, true, false, nullptr}),
        ordered_json(std::set<std::string>{"б", "а"}),
        ordered_json::object(),
        ordered_json::array(),
    };
    for (const ordered_json& value : values) EXPECT_EQ(dump_ascii(value), library(value)) << library(value);
}

}  // namespace
}  // namespace korval

// Nesting is bounded before anything recursive sees the document; strings holding brackets do not count.
TEST(JsonDocument, NestingDeeperThanTheLimitIsRefused) {
    // Builds depth opening brackets followed by as many closing ones, a valid document nested
    // exactly depth levels.
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    std::string error;
    // Exactly the limit parses; 100000 levels comes back discarded, with an error text containing
    // "deeper".
    EXPECT_FALSE(korval::parse_ordered_json(nested(korval::MAX_JSON_DEPTH), &error).is_discarded()) << error;
    const auto refused = korval::parse_ordered_json(nested(100000), &error);
    EXPECT_TRUE(refused.is_discarded());
    EXPECT_NE(error.find("deeper"), std::string::npos) << error;

    EXPECT_TRUE(korval::json_depth_within(nested(korval::MAX_JSON_DEPTH)));
    EXPECT_FALSE(korval::json_depth_within(nested(korval::MAX_JSON_DEPTH + 1)));
    // The second argument is the limit: brackets inside a string, escaped quote included, are not
    // counted, so one object level passes a limit of 2, while an object holding two arrays is
    // three levels and fails.
    EXPECT_TRUE(korval::json_depth_within("{\"a\": \"[[[[[[\\\"[[[[\"}", 2));
    EXPECT_FALSE(korval::json_depth_within("{\"a\": [[1]]}", 2));
}
