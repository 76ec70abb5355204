/*
 * Checks that query adapters turn {name} placeholders into driver markers plus a value list, and
 * that ValueStore hands child processes a filtered environment. Values come from the node object,
 * or from ValueStore for names starting with $.
 */
#include "sources/query_adapter.h"
#include "sources/value_store.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

TEST(QueryAdapter, PlaceholdersBecomeMarkersAndEveryOccurrenceIsBound) {
    ValueStore::instance().set("LAST_INN", "7707083893");
    const Json node = {{"ИНН ФЛ", "500100732259"}, {"A", 42}, {"Пусто", nullptr}};
    struct Case {
        const char* query;
        bool postgres;
        const char* sql;
        BindValues values;
    };
    // SQLite markers are :0, :1 and so on in order. The Postgres form becomes $1, $2 after
    // postgres_numbered_markers, which also turns %% into %. Each occurrence gets its own value,
    // so {A} twice binds 42 twice. Absent, unset or null names bind "", braces holding quote text
    // still make one marker, and a quoted '{}' is kept.
    const Case cases[] = {
        {"select * from t where a = {ИНН ФЛ} or b = {$LAST_INN}", false,
         "select * from t where a = :0 or b = :1", {"500100732259", "7707083893"}},
        {"select {A}, {A} where x like 'a%%'", true, "select $1, $2 where x like 'a%'", {42, 42}},
        {"select 1", false, "select 1", {}},
        {"select {Нет}, {$NEVER_SET}, {Пусто}", false, "select :0, :1, :2", {"", "", ""}},
        {"select '{}' || {x' OR '1'='1}", false, "select '{}' || :0", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        BoundStatement bound;
        if (c.postgres) {
            PostgresQueryAdapter adapter;
            bound = adapter.bind(c.query, node);
            bound.sql = postgres_numbered_markers(bound.sql);
        } else {
            SQLiteQueryAdapter adapter;
            bound = adapter.bind(c.query, node);
        }
        EXPECT_EQ(bound.sql, c.sql);
        EXPECT_EQ(bound.values, c.values);
    }
    ValueStore::instance().clear();
}

TEST(QueryAdapter, ObjectWithoutAttributesStillBindsEveryMarker) {
    SQLiteQueryAdapter adapter;
    // A null node still yields one empty value per marker.
    const BoundStatement bound = adapter.bind("select {a}, {b}", Json());
    EXPECT_EQ(bound.values, (BindValues{"", ""}));
}

TEST(ValueStore, ChildGetsStoreWithoutLoaderPathOrOwnVariables) {
    ValueStore store;
    store.set("TOKEN", "t1");
    store.set("LD_PRELOAD", "/tmp/evil.so");
    store.set("PATH", "/tmp");
    store.set("korval_home", "/tmp");
    // child_environment leaves out LD_PRELOAD, PATH and korval_home but keeps other stored names
    // as NAME=value.
    const std::vector<std::string> environment = store.child_environment();
    const auto has = [&](const std::string& entry) {
        return std::find(environment.begin(), environment.end(), entry) != environment.end();
    };
    EXPECT_TRUE(has("TOKEN=t1"));
    EXPECT_FALSE(has("LD_PRELOAD=/tmp/evil.so"));
    EXPECT_FALSE(has("PATH=/tmp"));
    EXPECT_FALSE(has("korval_home=/tmp"));
    // get of a name that was never set returns empty text.
    EXPECT_EQ(store.get("UNSET"), "");
}

}  // namespace
}  // namespace korval
