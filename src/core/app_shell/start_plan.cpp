/*
 * Turns a start request (a start mode plus one folder or a list of files) into a StartPlan of
 * flags and paths that the dialogue then carries out. plan_start picks the folder or the files
 * branch by the path kind, and each branch fills a fresh plan whose defaults mean "change
 * nothing". A mode a branch does not handle, or PathKind::None, therefore yields a plan whose
 * action is Nothing.
 */
#include "app_shell/start_plan.h"

namespace korval {

namespace {

// For a folder, Process sets the documents folder and starts either a documents graph on it or a
// search. The all-objects modes instead put the folder in the all-objects slot and clear the
// documents folder and its button.
StartPlan folder_plan(StartMode mode, const QString& folder, bool auto_graph) {
    StartPlan plan;
    switch (mode) {
    case StartMode::Process:
        plan.documents_folder = folder;
        if (auto_graph) {
            plan.action = StartAction::DocumentsGraph;
            plan.graph_paths = QStringList{folder};
        } else {
            plan.action = StartAction::Search;
        }
        break;
    case StartMode::ProcessNoLists:
        plan.documents_folder = folder;
        plan.lists_off = true;
        plan.target_button = TargetButtonRule::EnabledWhenListsSet;
        plan.action = StartAction::Search;
        break;
    case StartMode::ProcessAllObjects:
    case StartMode::CheckAllObjects:
        plan.disable_documents_button = true;
        plan.clear_documents_folder = true;
        plan.all_objects_folder = folder;
        plan.lists_off = true;
        plan.target_button = TargetButtonRule::DisabledWhenListsSet;
        plan.action = StartAction::Search;
        // Only CheckAllObjects asks for the contexts and the matches graph after the search;
        // ProcessAllObjects shares every other step.
        plan.check_sequence = mode == StartMode::CheckAllObjects;
        break;
    case StartMode::EmptyGraph:
        plan.action = StartAction::EmptyGraph;
        break;
    case StartMode::ExtractText:
        break;
    }
    return plan;
}

StartPlan files_plan(StartMode mode, const QStringList& files, bool auto_graph) {
    StartPlan plan;
    // A start on files never uses the dialogue's documents folder, so every files plan clears it,
    // even a plan whose action stays Nothing.
    plan.clear_documents_folder = true;
    switch (mode) {
    case StartMode::Process:
        if (auto_graph) {
            plan.action = StartAction::DocumentsGraph;
            plan.graph_paths = files;
        } else {
            plan.action = StartAction::Search;
            plan.isolated_documents = files;
        }
        break;
    case StartMode::ProcessNoLists:
    case StartMode::ProcessAllObjects:
    case StartMode::CheckAllObjects:
        plan.lists_off = true;
        plan.target_button = TargetButtonRule::EnabledWhenListsSet;
        plan.action = StartAction::Search;
        plan.isolated_documents = files;
        // Gives true for ProcessAllObjects and CheckAllObjects and false for ProcessNoLists.
        // Unlike the folder branch, all three modes here enable the target button when lists are
        // set.
        plan.all_objects = mode != StartMode::ProcessNoLists;
        plan.check_sequence = mode == StartMode::CheckAllObjects;
        break;
    case StartMode::ExtractText:
        plan.action = StartAction::ExtractText;
        break;
    case StartMode::EmptyGraph:
        break;
    }
    return plan;
}

}  // namespace

StartPlan plan_start(const StartRequest& request, bool auto_graph) {
    switch (request.kind) {
    case PathKind::Folder:
        return folder_plan(request.mode, request.folder, auto_graph);
    case PathKind::Files:
        return files_plan(request.mode, request.files, auto_graph);
    case PathKind::None:
        break;
    }
    return {};
}

}  // namespace korval
