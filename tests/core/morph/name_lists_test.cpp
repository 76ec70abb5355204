/*
 * Checks building surname and first-name lists from the dictionary, writing them to a file and
 * reading them back. It also checks the errors reported for a missing dictionary, an unwritable
 * target, and a missing or unreadable list file.
 */
#include "extraction/name_lists_from_dictionary.h"

#include "extraction/morph/morph_analyzer.h"
#include "extraction/morph/morph_data_error.h"
#include "support/test_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace korval;

TEST(NameListsFromDictionary, WrittenFileReadsBackWithDictionaryNames) {
    test::ScratchDir dir;
    const QString path = dir.file("surnames.json");
    // The round trip goes through a file, so writing and reading are tested together.
    write_name_lists(name_lists_from_dictionary(MorphAnalyzer::data_folder()), path);
    const NameLists lists = read_name_lists(path);

    for (const char16_t* surname : {u"Иванов", u"Иванова", u"Кузнецов", u"Шпаковский"})
        EXPECT_TRUE(lists.surnames.contains(QString::fromUtf16(surname))) << QString::fromUtf16(surname).toStdString();
    for (const char16_t* name : {u"Мария", u"Иван", u"Сергей"})
        EXPECT_TRUE(lists.names.contains(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    // Common words, forms other than the nominative, lower-case spellings and unknown surnames stay out.
    for (const char16_t* word : {u"Стол", u"Иванову", u"иванов", u"Пупкин"}) {
        // Each excluded word must be absent from both lists.
        EXPECT_FALSE(lists.surnames.contains(QString::fromUtf16(word))) << QString::fromUtf16(word).toStdString();
        EXPECT_FALSE(lists.names.contains(QString::fromUtf16(word))) << QString::fromUtf16(word).toStdString();
    }
    // The lists stay apart: a surname is not among the first names.
    EXPECT_FALSE(lists.names.contains(QString::fromUtf16(u"Иванов")));
    // Lower bounds guard against a build that produced only a few entries.
    EXPECT_GT(lists.surnames.size(), 10000);
    EXPECT_GT(lists.names.size(), 1000);
}

TEST(NameListsFromDictionary, MissingDictionaryOrUnwritableTargetIsReported) {
    test::ScratchDir dir;
    // A dictionary folder that does not exist raises MorphDataError.
    EXPECT_THROW(name_lists_from_dictionary(dir.file("nothing")), MorphDataError);
    try {
        // Writing into a folder that does not exist throws std::runtime_error whose message names
        // the target file.
        write_name_lists({}, dir.file("no/such/folder/surnames.json"));
        FAIL() << "written into a folder that does not exist";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("surnames.json"), std::string::npos) << e.what();
    }
}

TEST(NameLists, MissingOrDamagedFileNamesThePath) {
    test::ScratchDir dir;
    // Gives the list file contents that do not read as a list.
    test::write_file(dir.file("surnames.json"), "not base64 of anything");
    // A missing file and a damaged one must both throw std::runtime_error whose message holds the
    // full path.
    for (const QString& path : {dir.file("absent/surnames.json"), dir.file("surnames.json")}) {
        try {
            read_name_lists(path);
            FAIL() << path.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
        }
    }
}
