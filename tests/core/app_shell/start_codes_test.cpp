/*
 * Runs classify_start_arguments over a table of argument lists with a fake file check, comparing
 * every field of the result, and checks the order and names of the start-code table.
 */
#include "app_shell/start_codes.h"

#include <gtest/gtest.h>

#include <set>

using namespace korval;

namespace {

struct Case {
    const char* name;
    QStringList arguments;
    bool shell;
    StartMode mode;
    PathKind kind;
    QStringList files;
    QString folder;
};

}  // namespace

TEST(StartCodes, ClassifiesArgumentLists) {
    // Only these names count as existing files. "2" is among them, so it is read as a file
    // wherever it is not taken as the code.
    const std::set<QString> existing = {"a.docx", "b.pdf", "2", "c.txt"};
    // Replaces the disk check, so the cases don't depend on real files.
    const auto is_file = [&](const QString& p) { return existing.count(p) > 0; };
    const std::vector<Case> cases = {
        {"no arguments", {}, false, StartMode::Process, PathKind::None, {}, {}},
        {"text export of files, missing dropped", {"3", "a.docx", "b.pdf", "missing.txt"}, false,
         StartMode::ExtractText, PathKind::Files, {"a.docx", "b.pdf"}, {}},
        {"folder then code", {"C:\\folder", "5"}, false, StartMode::CheckAllObjects, PathKind::Folder, {},
         "C:\\folder"},
        {"empty graph verb", {"", "4"}, false, StartMode::EmptyGraph, PathKind::Folder, {}, ""},
        {"file named like a code is a code", {"2", "a.docx"}, false, StartMode::ProcessAllObjects,
         PathKind::Files, {"a.docx"}, {}},
        {"only the first code counts", {"a.docx", "1", "2"}, false, StartMode::ProcessNoLists, PathKind::Files,
         {"a.docx", "2"}, {}},
        {"folder after a file is dropped", {"a.docx", "/some/folder", "c.txt"}, false, StartMode::Process,
         PathKind::Files, {"a.docx", "c.txt"}, {}},
        {"no code means PROCESS", {"/docs"}, false, StartMode::Process, PathKind::Folder, {}, "/docs"},
        {"code alone", {"0"}, false, StartMode::Process, PathKind::None, {}, {}},
        {"shell", {"x", "--shell"}, true, StartMode::Process, PathKind::None, {}, {}},
    };
    // SCOPED_TRACE adds the case name to any failure below, so a failing row can be identified.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartRequest r = classify_start_arguments(c.arguments, is_file);
        EXPECT_EQ(r.shell, c.shell);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.files, c.files);
        EXPECT_EQ(r.folder, c.folder);
    }
}

TEST(StartCodes, TableHoldsTheSixCodes) {
    QStringList names;
    // Each entry is written as "code=mode_name" and joined in table order, so both order and
    // spelling are checked.
    for (const auto& code : application_start_codes()) names << QString(code.code) + "=" + code.mode_name;
    EXPECT_EQ(names.join(","), "0=PROCESS,1=PROCESS_NO_LISTS,2=PROCESS_ALL_OBJECTS,3=EXTRACT_TEXT,4=EMPTY_GRAPH,"
                               "5=CHECK_ALL_OBJECTS");
}
