/*
 * Keeps the program's one prompter in a mutex-guarded shared pointer: set_current_prompter
 * replaces the owner, and current_prompter lends it out unowned.
 */
#include "app_shell/prompter.h"

#include <mutex>

namespace korval {

namespace {
std::mutex g_mutex;
std::shared_ptr<Prompter> g_prompter;
}  // namespace

Prompter* current_prompter() {
    std::lock_guard lock(g_mutex);
    return g_prompter.get();
}

void set_current_prompter(std::shared_ptr<Prompter> prompter) {
    std::lock_guard lock(g_mutex);
    g_prompter = std::move(prompter);
}

}  // namespace korval
