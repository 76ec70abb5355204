#pragma once
// `korval --batch --finance FILE...`: the statements read in order, the assessment printed on
// standard output; unreadable workbooks and the absence of figures are told on standard error.

#include <QStringList>

#include <ostream>

namespace korval {

// `arguments` are those after "--batch" with "--finance" taken out.
int run_finance_batch(const QStringList& arguments, const QStringList& company_expressions, std::ostream& out,
                      std::ostream& err);

const char* finance_batch_help_text();

}  // namespace korval
