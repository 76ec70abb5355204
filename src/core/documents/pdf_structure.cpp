// qpdf 11: the smart pointers of its interface are the standard ones.
#define POINTERHOLDER_TRANSITION 4

#include "documents/pdf_structure.h"

#include <set>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "app_shell/logger.h"
#include "documents/document_error.h"

namespace korval {

// The walk is depth-first with an explicit stack of (node, depth) pairs, starting at the root's
// /Pages at depth 1, so even a very deep tree cannot exhaust the call stack.
void check_page_tree(QPDF& pdf)
{
    QPDFObjectHandle root = pdf.getRoot();
    // A root that is not a dictionary is left for the readers to reject.
    if (!root.isDictionary())
        return;
    std::vector<std::pair<QPDFObjectHandle, int>> pending = {{root.getKey("/Pages"), 1}};
    std::set<QPDFObjGen> seen;
    while (!pending.empty()) {
        auto [node, depth] = std::move(pending.back());
        pending.pop_back();
        // A node met twice (a loop, or a shared subtree) is walked once; the libraries report loops themselves.
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second)
            continue;
        if (!node.isDictionary())
            continue;
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray())
            continue;
        // Only nodes with a /Kids array are checked, so leaves are never refused. For example, a
        // node at depth 255 with kids pushes them at 256, and one of those throws only if it has
        // kids of its own.
        if (depth >= MAX_PAGE_TREE_DEPTH)
            throw DocumentError("the PDF page tree is nested more than " + std::to_string(MAX_PAGE_TREE_DEPTH)
                                + " levels deep; the document is not read");
        const int count = kids.getArrayNItems();
        // Kids are pushed last to first so that they are popped in their own order.
        for (int i = count - 1; i >= 0; --i)
            pending.emplace_back(kids.getArrayItem(i), depth + 1);
    }
}

void check_pdf_structure(const QByteArray& pdf_data)
{
    QPDF pdf;
    // If qpdf cannot open the data at all, warnings are suppressed and the check is dropped with
    // only a debug log line, so the caller's own reader decides whether the file is readable.
    try {
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("document", pdf_data.constData(), static_cast<size_t>(pdf_data.size()));
    } catch (const std::exception& error) {
        log().debug(std::string("PDF structure not checked: ") + error.what());
        return;
    }
    // A DocumentError passes on to the caller, while any other qpdf failure during the walk only
    // ends the check and is logged.
    try {
        check_page_tree(pdf);
    } catch (const DocumentError&) {
        throw;
    } catch (const std::exception& error) {
        log().debug(std::string("PDF page tree not checked: ") + error.what());
    }
}

}  // namespace korval
