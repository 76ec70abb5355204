#pragma once
// Names arranged by their leading words, for the group card: inner nodes hold one shared word,
// leaves the full names.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace korval {

class NodeTree {
public:
    NodeTree(QString value, NodeTree* parent) : m_value(std::move(value)), m_parent(parent) {}
    const QString& value() const { return m_value; }
    NodeTree* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<NodeTree>>& children() const { return m_children; }
    NodeTree* add_child(QString value);

private:
    QString m_value;
    NodeTree* m_parent;
    std::vector<std::unique_ptr<NodeTree>> m_children;
};

class WordPrefixTree {
public:
    WordPrefixTree() : m_root(QString(), nullptr) {}
    NodeTree* root() { return &m_root; }
    const NodeTree* root() const { return &m_root; }
    // Builds the tree of the sorted names under `parent` (the root when null).
    void from_list(const QStringList& sorted_names, NodeTree* parent = nullptr);
    // One leaf: the words of the parent and its ancestors, outermost first, then the name.
    NodeTree* add_list(const QString& name, NodeTree* parent);

private:
    NodeTree m_root;
};

}  // namespace korval
