/*
 * Builds a tree of names grouped by their first word. Names that share a first word with another
 * name go under an inner node for that word, and the rest of each name is treated the same way
 * recursively. Every other name becomes a leaf holding the full name, rebuilt from the words of
 * its ancestors.
 */
#include "search/word_prefix_tree.h"

#include "common/ordered_map.h"

#include <QRegularExpression>

namespace korval {

NodeTree* NodeTree::add_child(QString value) {
    m_children.push_back(std::make_unique<NodeTree>(std::move(value), this));
    return m_children.back().get();
}

// For example, "red apple", "red box" and "blue" give the leaf "blue", then an inner node "red"
// with the leaves "red apple" and "red box". Names are split at the first whitespace of any
// Unicode kind, and single-word names become leaves before any group is added.
void WordPrefixTree::from_list(const QStringList& sorted_names, NodeTree* parent) {
    if (!parent) parent = &m_root;
    static const QRegularExpression whitespace("\\s", QRegularExpression::UseUnicodePropertiesOption);
    OrderedMap<QString, QStringList> by_first_word;
    for (const QString& name : sorted_names) {
        const int split = name.indexOf(whitespace);
        if (split < 0) {
            add_list(name, parent);
            continue;
        }
        by_first_word[name.left(split)].push_back(name.mid(split + 1));
    }
    for (const auto& [word, rests] : by_first_word) {
        if (rests.size() == 1) {
            // A first word with only one rest is not split: its leaf keeps the whole name,
            // rejoined with a single space.
            add_list(word + " " + rests.front(), parent);
        } else {
            NodeTree* inner = parent->add_child(word);
            QStringList sorted = rests;
            sorted.sort();
            from_list(sorted, inner);
        }
    }
}

NodeTree* WordPrefixTree::add_list(const QString& name, NodeTree* parent) {
    QStringList words;
    // Walks up to the root and prepends each inner word, so a leaf under nested nodes holds the
    // full name.
    for (const NodeTree* node = parent; node && node != &m_root; node = node->parent()) words.prepend(node->value());
    words.push_back(name);
    return parent->add_child(words.join(' '));
}

}  // namespace korval
