/*
 * Unit tests for three record types built from JSON settings. They cover the defaults, equality
 * and ordering of SettingFunction, how NodeTypeSettings turns relevance into a whole percent and
 * reads the optional custom-type fields, and the defaults and required keys of TemplateSettings. A
 * field of the wrong type or a missing required key is expected to throw SettingsValidationError.
 */
#include "sources/node_type_settings.h"
#include "sources/setting_function.h"
#include "sources/template_settings.h"

#include "app_shell/source_settings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

TEST(SettingFunction, EqualByKindAndNameSortedByName) {
    const SettingFunction plain = SettingFunction::from_json({{"name", "Поиск"}});
    EXPECT_EQ(plain.type, "Встроенные");
    EXPECT_EQ(plain.icon_path, std::nullopt);
    // A missing icon_path stays nullopt and is left out of to_json, while the default type is
    // written out.
    EXPECT_EQ(plain.to_json(), Json({{"name", "Поиск"}, {"type", "Встроенные"}}));
    // Equality ignores icon_path, so a record with an icon still equals one without.
    EXPECT_EQ(plain, SettingFunction::from_json({{"name", "Поиск"}, {"type", "Встроенные"}, {"icon_path", "i.png"}}));
    EXPECT_NE(plain, SettingFunction::from_json({{"name", "Поиск"}, {"type", "SQLite"}}));

    std::vector<SettingFunction> one_kind{{"Яблоко", "SQLite", {}}, {"Банан", "SQLite", {}}, {"Ёж", "SQLite", {}},
                                          {"apple", "SQLite", {}}, {"Апельсин", "SQLite", {}}};
    std::sort(one_kind.begin(), one_kind.end());
    std::vector<std::string> names;
    for (const auto& function : one_kind) names.push_back(function.name);
    // Code-point order: Latin before Cyrillic, "Ё" (U+0401) before "А".
    EXPECT_EQ(names, (std::vector<std::string>{"apple", "Ёж", "Апельсин", "Банан", "Яблоко"}));

    // Across kinds the order does not follow the name: "Б" under "API" sorts before "А" under
    // "SQLite", so the type is compared before the name.
    const SettingFunction a{"Б", "API", {}};
    const SettingFunction b{"А", "SQLite", {}};
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_THROW(SettingFunction::from_json({{"type", "API"}}), SettingsValidationError);
}

TEST(NodeTypeSettings, EdgeRelevanceIsAWholePercentTruncated) {
    // Each case pairs a record with its expected percent. 0.295 becomes 29 and 0.999 becomes 99,
    // so the value is cut rather than rounded, yet 0.29 still gives 29. edge_relevance wins over
    // RELEVANCE, and a record with neither gives 50.
    const std::pair<Json, int> cases[] = {
        {Json{{"RELEVANCE", 0.5}}, 50},
        {Json{{"RELEVANCE", 0.29}}, 29},  // 0.29 × 100 is 28.999… in binary
        {Json{{"RELEVANCE", 0.57}}, 57},
        {Json{{"RELEVANCE", 0.295}}, 29},
        {Json{{"RELEVANCE", 0.999}}, 99},
        {Json{{"RELEVANCE", 1}}, 100},
        {Json{{"RELEVANCE", 0}}, 0},
        {Json{{"edge_relevance", 0.31}, {"RELEVANCE", 0.9}}, 31},
        {Json::object(), 50},
    };
    for (const auto& [record, percent] : cases)
        EXPECT_EQ(NodeTypeSettings::from_json("ФИО", record).edge_relevance, percent) << record.dump();

    const auto custom = NodeTypeSettings::from_json(
        "Машина", {{"parsing", false}, {"matching", true}, {"RELEVANCE", 0.4}, {"favorites", true},
                   {"preformat", "Очистка"}, {"attributes", {{"Номер", Json::array()}}}});
    EXPECT_FALSE(custom.parsing);
    EXPECT_TRUE(custom.favorites);
    EXPECT_EQ(custom.preformat, "Очистка");
    EXPECT_EQ(custom.attributes, Json({{"Номер", Json::array()}}));
    // Relevance given as text, and parsing given as a number, are both refused rather than
    // converted.
    EXPECT_THROW(NodeTypeSettings::from_json("ФИО", {{"RELEVANCE", "0.5"}}), SettingsValidationError);
    EXPECT_THROW(NodeTypeSettings::from_json("ФИО", {{"parsing", 1}}), SettingsValidationError);
}

TEST(TemplateSettings, RequiredAndDefaultFields) {
    const auto report = TemplateSettings::from_json({{"name", "Отчет"}, {"path", "r.html"}});
    EXPECT_TRUE(report.enable);
    EXPECT_EQ(report.icon_path, "");
    EXPECT_TRUE(report.types.empty());
    EXPECT_EQ(TemplateSettings::from_json(report.to_json()).path, "r.html");
    try {
        // The error text carries the same section-and-record prefix as the load-check messages.
        TemplateSettings::from_json({{"name", "Отчет"}, {"path", "r.html"}, {"types", "ФИО"}});
        ADD_FAILURE();
    } catch (const SettingsValidationError& error) {
        EXPECT_NE(std::string(error.what()).find("Section \"templates\", record \"Отчет\": \"types\""), std::string::npos);
    }
    EXPECT_THROW(TemplateSettings::from_json({{"name", "Отчет"}}), SettingsValidationError);
}

}  // namespace
}  // namespace korval
