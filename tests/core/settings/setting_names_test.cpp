// Every name the program reads a setting by is a setting of the file, and a missing setting reads as
// its default.

#include "app_shell/setting_names.h"
#include "app_shell/settings_constants.h"
#include "search/search_settings.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using nlohmann::ordered_json;

// Each name constant in the list must be a key of the default table, and default_setting must
// return a non-null value for it, so a name left out of the table fails here instead of quietly
// reading as null when the program runs.
TEST(SettingNames, EachNameIsInTheDefaultTable) {
    namespace n = setting_names;
    for (const char* name :
         {n::READ_SUBFOLDERS, n::PARALLEL_DOCUMENTS, n::PARALLEL_LISTS, n::KEEP_ORIGINALS, n::TRANSLIT_FULL_NAMES,
          n::LEMMATIZE_FULL_NAMES, n::TRANSLIT_CUSTOM, n::EXCLUDE_OTHER_TYPES_FROM_CUSTOM, n::OBJECT_HISTORY,
          n::ALWAYS_ASK_TO_SAVE, n::ENCODING, n::CELL_DELIMITER, n::REMOVE_REPEATED_DELIMITERS, n::RECOGNIZE_IMAGES,
          n::OCR_LANGUAGE, n::CONTEXTS_PER_OBJECT, n::CONTEXT_LENGTH, n::AUTO_CONTEXTS, n::AUTO_SORT_CONTEXTS,
          n::MIN_WORD_LENGTH, n::COLUMN_WIDTH_FACTOR}) {
        // Tags each failure with the name being checked, because the loop alone would not show
        // which entry failed.
        SCOPED_TRACE(name);
        EXPECT_TRUE(default_settings().contains(name));
        EXPECT_FALSE(default_setting(name).is_null());
    }
}

TEST(SettingNames, DefaultsOfChoicesAreTheirFirstItem) {
    EXPECT_EQ(default_setting(setting_names::ENCODING), "АВТО");
    EXPECT_EQ(default_setting(setting_names::OCR_LANGUAGE), "rus");
    EXPECT_EQ(default_setting(setting_names::CONTEXT_LENGTH), 200);
    // An unknown name yields a null value rather than throwing, which is what the non-null check
    // in the loop above relies on.
    EXPECT_TRUE(default_setting("Нет такой настройки").is_null());
}

TEST(SettingNames, AbsentOrMistypedFlagsReadAsTheirDefault) {
    ordered_json empty = ordered_json::object();
    ordered_json settings = {{setting_names::READ_SUBFOLDERS, "да"}, {setting_names::PARALLEL_LISTS, true}};
    const auto search = [](ordered_json& values) {
        // The same object is passed for all eight SearchSettings arguments, so whichever of them
        // flag() consults, it sees the values this test supplies.
        return SearchSettings{values, values, values, values, values, values, values, values};
    };
    // With an empty object, READ_SUBFOLDERS reads true and PARALLEL_LISTS reads false, which are
    // their defaults.
    EXPECT_TRUE(search(empty).flag(setting_names::READ_SUBFOLDERS));
    EXPECT_FALSE(search(empty).flag(setting_names::PARALLEL_LISTS));
    // The string value for READ_SUBFOLDERS still reads true, the same as its default, while a real
    // boolean true for PARALLEL_LISTS overrides its false default.
    EXPECT_TRUE(search(settings).flag(setting_names::READ_SUBFOLDERS));
    EXPECT_TRUE(search(settings).flag(setting_names::PARALLEL_LISTS));
}

}  // namespace
}  // namespace korval
