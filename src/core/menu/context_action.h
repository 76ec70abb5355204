#pragma once
// A leaf entry of a context-menu tree: a label and what choosing it runs, with how it is shown.

#include <QString>

#include <functional>

namespace korval {

class ContextAction {
public:
    ContextAction(QString name, std::function<void()> function);

    const QString& name() const { return m_name; }
    const std::function<void()>& function() const { return m_function; }
    // Runs the function (nothing when there is none).
    void trigger() const;

    // False shows the entry greyed out.
    bool enable() const { return m_enable; }
    void set_enabled(bool value) { m_enable = value; }
    // Shown only when not empty.
    const QString& tooltip() const { return m_tooltip; }
    void set_tooltip(const QString& value) { m_tooltip = value; }
    // Path of an icon image; used only when not empty.
    const QString& icon_path() const { return m_icon_path; }
    void set_icon(const QString& value) { m_icon_path = value; }

private:
    QString m_name;
    std::function<void()> m_function;
    bool m_enable = true;
    QString m_tooltip;
    QString m_icon_path;
};

}  // namespace korval
