#pragma once
// The dialog "Параметры поиска связей": path depth, search kind, number of paths and the object
// types to search through.

#include "graph/graph_types.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace korval {

class PathParametersDialog : public QDialog {
public:
    PathParametersDialog(const QStringList& types, QWidget* parent = nullptr);

    // The answer as the dialog stands now, with the given result code.
    PathParameters answer(int exit_code) const;
    // Runs the dialog modally.
    PathParameters ask();

    QSpinBox* depth_field() const { return m_depth; }
    QComboBox* kind_field() const { return m_kind; }
    QSpinBox* paths_field() const { return m_paths; }
    QCheckBox* type_box(const QString& type) const { return m_types.value(type); }

private:
    QSpinBox* m_depth;
    QComboBox* m_kind;
    QSpinBox* m_paths;
    QHash<QString, QCheckBox*> m_types;
    QStringList m_type_order;
};

}  // namespace korval
