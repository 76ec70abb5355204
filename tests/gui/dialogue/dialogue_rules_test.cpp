// The rules the main dialogue follows, apart from its widgets: shortened paths in labels, what a
// drop hands over, and what each start code does with each kind of path.

#include "app_shell/dropped_paths.h"
#include "app_shell/shortened_path.h"
#include "app_shell/start_plan.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

// Three components stay whole, while from four on the cases keep the first two and last two named
// components around "...", so "C:/a/b/c" gains "..." though nothing is dropped, and a leading
// slash stays in front, as in "/home/u/.../x/y".
TEST(ShortenedPath, KeepsShortPathsAndCutsTheMiddleOfLongOnes) {
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"C:/a/b", "C:/a/b"},
        {"C:/a/b/c/d", "C:/a/.../c/d"},
        {"C:/a/b/c", "C:/a/.../b/c"},
        {"C:/Users/Иванов/Документы/Дело 15/Мои списки", "C:/Users/.../Дело 15/Мои списки"},
        {"/home/u/x/y", "/home/u/.../x/y"},
        {"report.docx", "report.docx"},
        {"", ""},
        // Empty components leave no sensible cut: shown whole rather than garbled.
        {"a//b/c/d", "a//b/c/d"},
        {"C:/a/b/c/", "C:/a/b/c/"},
    };
    // fromUtf8 is used because the Cyrillic literals are stored as UTF-8 bytes.
    for (const auto& c : cases) EXPECT_EQ(shortened_path(QString::fromUtf8(c.path)), QString::fromUtf8(c.shown)) << c.path;
}

TEST(DroppedPaths, FirstItemDecidesBetweenAFolderAndFiles) {
    // Decides file-ness by ending alone, so the classification can be checked without touching the
    // disk.
    const auto is_file = [](const QString& path) { return path.endsWith(".txt") || path.endsWith(".docx"); };
    const struct {
        QStringList dropped;
        PathKind kind;
        QString folder;
        QStringList files;
    } cases[] = {
        {{"/cases/a", "/cases/b.txt"}, PathKind::Folder, "/cases/a", {}},
        {{"/cases/b.txt", "/cases/a", "/cases/c.docx"}, PathKind::Files, {}, {"/cases/b.txt", "/cases/c.docx"}},
        {{"/cases/b.txt"}, PathKind::Files, {}, {"/cases/b.txt"}},
        {{"/cases/a", "/cases/other"}, PathKind::Folder, "/cases/a", {}},
        {{"/cases/b.txt", ""}, PathKind::Files, {}, {"/cases/b.txt"}},
        {{}, PathKind::None, {}, {}},
        {{""}, PathKind::None, {}, {}},  // an item that is not a local file
    };
    for (const auto& c : cases) {
        // Every row is checked on all three fields, so a Folder result must leave files empty and
        // a Files result must leave folder empty.
        const DroppedPaths dropped = classify_dropped_paths(c.dropped, is_file);
        EXPECT_EQ(dropped.kind, c.kind) << c.dropped.join(", ").toStdString();
        EXPECT_EQ(dropped.folder, c.folder);
        EXPECT_EQ(dropped.files, c.files);
    }
}

// Without a predicate the call looks at a real scratch folder and a file inside it; with the
// folder first, the result is Folder.
TEST(DroppedPaths, RealFolderAndFile) {
    test::ScratchDir dir;
    test::write_file(dir.file("a.txt"), "text");
    const DroppedPaths dropped = classify_dropped_paths({dir.path(), dir.file("a.txt")});
    EXPECT_EQ(dropped.kind, PathKind::Folder);
    EXPECT_EQ(dropped.folder, dir.path());
}

TEST(StartPlan, EveryStartCodeWithEveryKindOfPath) {
    using A = StartAction;
    using T = TargetButtonRule;
    const QStringList files = {"/c/a.docx", "/c/b.pdf"};
    const QString folder = "/c/folder";
    // One row per start code, path kind and auto-graph setting, listing every field of the plan it
    // must produce.
    const struct {
        StartMode mode;
        PathKind kind;
        bool auto_graph;
        A action;
        bool sets_documents_folder;
        bool clears_documents_folder;
        bool all_objects_folder;
        bool lists_off;
        T target;
        bool all_objects;
        bool check;
        QStringList isolated;
        QStringList graph;
    } cases[] = {
        // Folder mode.
        {StartMode::Process, PathKind::Folder, true, A::DocumentsGraph, true, false, false, false, T::Unchanged, false, false, {}, {folder}},
        {StartMode::Process, PathKind::Folder, false, A::Search, true, false, false, false, T::Unchanged, false, false, {}, {}},
        {StartMode::ProcessNoLists, PathKind::Folder, true, A::Search, true, false, false, true, T::EnabledWhenListsSet, false, false, {}, {}},
        {StartMode::ProcessAllObjects, PathKind::Folder, true, A::Search, false, true, true, true, T::DisabledWhenListsSet, false, false, {}, {}},
        {StartMode::CheckAllObjects, PathKind::Folder, true, A::Search, false, true, true, true, T::DisabledWhenListsSet, false, true, {}, {}},
        {StartMode::EmptyGraph, PathKind::Folder, true, A::EmptyGraph, false, false, false, false, T::Unchanged, false, false, {}, {}},
        {StartMode::ExtractText, PathKind::Folder, true, A::Nothing, false, false, false, false, T::Unchanged, false, false, {}, {}},
        // File mode: the documents folder is cleared every time.
        {StartMode::Process, PathKind::Files, true, A::DocumentsGraph, false, true, false, false, T::Unchanged, false, false, {}, files},
        {StartMode::Process, PathKind::Files, false, A::Search, false, true, false, false, T::Unchanged, false, false, files, {}},
        {StartMode::ProcessNoLists, PathKind::Files, true, A::Search, false, true, false, true, T::EnabledWhenListsSet, false, false, files, {}},
        {StartMode::ProcessAllObjects, PathKind::Files, true, A::Search, false, true, false, true, T::EnabledWhenListsSet, true, false, files, {}},
        {StartMode::CheckAllObjects, PathKind::Files, false, A::Search, false, true, false, true, T::EnabledWhenListsSet, true, true, files, {}},
        {StartMode::ExtractText, PathKind::Files, true, A::ExtractText, false, true, false, false, T::Unchanged, false, false, {}, {}},
        {StartMode::EmptyGraph, PathKind::Files, true, A::Nothing, false, true, false, false, T::Unchanged, false, false, {}, {}},
        // No path: only the normal start, whatever the code.
        {StartMode::Process, PathKind::None, true, A::Nothing, false, false, false, false, T::Unchanged, false, false, {}, {}},
        {StartMode::CheckAllObjects, PathKind::None, false, A::Nothing, false, false, false, false, T::Unchanged, false, false, {}, {}},
        {StartMode::EmptyGraph, PathKind::None, true, A::Nothing, false, false, false, false, T::Unchanged, false, false, {}, {}},
    };
    for (const auto& c : cases) {
        StartRequest request;
        request.mode = c.mode;
        request.kind = c.kind;
        // Only the field matching the kind is filled, so a plan cannot draw on the other path
        // field.
        if (c.kind == PathKind::Folder) request.folder = folder;
        if (c.kind == PathKind::Files) request.files = files;
        const StartPlan plan = plan_start(request, c.auto_graph);
        // The label names the mode, the kind as its integer value and the auto-graph setting, so a
        // failing row can be told apart.
        const std::string label = std::string(start_mode_name(c.mode)) + " kind " + std::to_string(int(c.kind)) +
                                  (c.auto_graph ? " auto" : " search");
        EXPECT_EQ(plan.action, c.action) << label;
        EXPECT_EQ(plan.documents_folder.has_value(), c.sets_documents_folder) << label;
        // The value is compared only when present; the line above already checks presence against
        // the row.
        if (plan.documents_folder) {
            EXPECT_EQ(*plan.documents_folder, folder) << label;
        }
        EXPECT_EQ(plan.clear_documents_folder, c.clears_documents_folder) << label;
        // The documents button is expected to be disabled exactly in the rows that set an
        // all-objects folder.
        EXPECT_EQ(plan.disable_documents_button, c.all_objects_folder) << label;
        EXPECT_EQ(plan.all_objects_folder.has_value(), c.all_objects_folder) << label;
        if (plan.all_objects_folder) EXPECT_EQ(*plan.all_objects_folder, folder) << label;
        EXPECT_EQ(plan.lists_off, c.lists_off) << label;
        EXPECT_EQ(plan.target_button, c.target) << label;
        EXPECT_EQ(plan.all_objects, c.all_objects) << label;
        EXPECT_EQ(plan.check_sequence, c.check) << label;
        EXPECT_EQ(plan.isolated_documents, c.isolated) << label;
        EXPECT_EQ(plan.graph_paths, c.graph) << label;
    }
}

TEST(StartPlan, EmptyGraphVerbPassesAnEmptyFolder) {
    // The "open an empty graph" menu entry passes "" and code 4: one more graph window.
    const StartRequest request = classify_start_arguments({"", "4"}, [](const QString&) { return false; });
    EXPECT_EQ(plan_start(request, true).action, StartAction::EmptyGraph);
}

}  // namespace
}  // namespace korval
