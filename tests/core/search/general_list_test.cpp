/*
 * Checks that add_objects_to_list creates the list file on its first call, writes each value new
 * to its type, reports values it cannot write, and that the file reads back by type through
 * read_special_dictionary.
 */
#include "search/general_list.h"

#include "search/personal_lists.h"
#include "search_fixture.h"

#include <gtest/gtest.h>

using namespace korval;
using namespace korval::test;

TEST(GeneralList, AppendsNewValuesOnceAndReportsWhatCannotBeWritten) {
    ScratchDir dir;
    Tables tables;
    // "Иванов Иван Иванович" sits under both types, so first.added is 3: it counts once per type,
    // plus "a;\"b\"".
    tables["ФИО"] = MatchTable::from_cells(QStringList{"Значение", "ТЧ"}, {{QString("Иванов Иван Иванович"), 1.0}, {QString("Ли 李"), 1.0}});
    tables["Пользовательский"] = MatchTable::from_cells(QStringList{"Значение", "ТЧ"}, {{QString("Иванов Иван Иванович"), 1.0}, {QString("a;\"b\""), 1.0}});
    // Whatever both calls print is captured and thrown away at the GetCapturedStdout call below.
    testing::internal::CaptureStdout();
    // The callback returns context text for values starting "Иванов" and an empty string for the
    // rest.
    const GeneralListResult first = add_objects_to_list(dir.path(), tables, [](const QString&, const QString& v) {
        return v.startsWith("Иванов") ? QString("a.txt: договор; стр. 2") : QString();
    });
    EXPECT_TRUE(first.created);
    EXPECT_EQ(first.added, 3);  // the same value under two types goes in twice when new
    EXPECT_EQ(first.unwritable, QStringList{"Ли 李"});
    // Same tables, no callback: every writable value is already in the file, so nothing is
    // appended.
    const GeneralListResult second = add_objects_to_list(dir.path(), tables);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(second.added, 0);

    RowPositions positions;
    const ListData data = read_special_dictionary(first.path, {}, positions);
    EXPECT_EQ(data.at("ФИО"), QStringList{"Иванов Иван Иванович"});
    // The value holding a semicolon and quotes reads back whole.
    EXPECT_EQ(data.at("Пользовательский"), (QStringList{"Иванов Иван Иванович", "a;\"b\""}));
}
