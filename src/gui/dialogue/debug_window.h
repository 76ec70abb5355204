#pragma once
// The debug window "Отладка": a read-only view that receives every record of the program logger,
// one line per record (the message text).

#include <QWidget>

#include <memory>

class QPlainTextEdit;

namespace korval {

class CallbackLogOutput;

class DebugWindow : public QWidget {
    Q_OBJECT
public:
    explicit DebugWindow(QWidget* parent = nullptr);
    ~DebugWindow() override;

    QPlainTextEdit* log_view() const { return m_view; }

private:
    QPlainTextEdit* m_view;
    std::shared_ptr<CallbackLogOutput> m_output;
};

}  // namespace korval
