#pragma once
// The types panel of the dock "Фильтры": one check box "Отображать на схеме" per object type (the
// built-in types, then the user-defined ones) that shows or hides the type's nodes on the canvas.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;

namespace korval {

class TypesPanelWidget : public QWidget {
    Q_OBJECT
public:
    // `switched(type, shown)` runs when the user ticks or clears a type's box.
    TypesPanelWidget(const QStringList& types, std::function<void(const QString&, bool)> switched,
                     QWidget* parent = nullptr);

    // The type's canvas switch, or null for a type the panel does not list.
    QCheckBox* checkbox(const QString& type) const { return m_checkboxes.value(type); }
    const QStringList& types() const { return m_types; }

private:
    QStringList m_types;
    QHash<QString, QCheckBox*> m_checkboxes;
};

}  // namespace korval
