/*
 * Builds an entry from a label and a function moved in, and runs that function only when one is
 * set.
 */
#include "menu/context_action.h"

#include <utility>

namespace korval {

ContextAction::ContextAction(QString name, std::function<void()> function)
    : m_name(std::move(name)), m_function(std::move(function)) {}

void ContextAction::trigger() const {
    if (m_function) m_function();
}

}  // namespace korval
