#pragma once
// The financial analysis window: statements dropped on it (or chosen) fill a grid of the figures of
// the last two years, which the user may correct; the button opens the assessment in its own window.

#include "finance/finance_analyzer.h"

#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korval {

class FigureField;
class Prompter;

class FinanceWindow : public QWidget {
    Q_OBJECT
public:
    // `company_expressions` find the company's name; `prompter` answers questions (null: the program's).
    explicit FinanceWindow(QStringList company_expressions, Prompter* prompter = nullptr, QWidget* parent = nullptr);
    ~FinanceWindow() override;

    // Reads the workbooks (".xls", ".xlsx") among the paths in order and shows the figures; the
    // figures typed so far are kept first. Unreadable workbooks are named in one message.
    void finance_drop_event(const QStringList& local_paths);
    // The open-files dialog, then as a drop.
    void choose_files();
    // The typed figures into the analyzer, then the assessment in its window (null without data).
    QWidget* get_financial_info();

    FinanceAnalyzer& analyzer() { return m_analyzer; }
    QLineEdit* company_edit() const { return m_company; }
    // The field of a line in the column of the last year, or of the year before it.
    FigureField* figure_field(int code, bool last_year) const;
    QLabel* last_year_head() const { return m_last_head; }
    QLabel* previous_year_head() const { return m_previous_head; }
    QPushButton* help_button() const { return m_help_button; }
    QPushButton* choose_button() const { return m_choose_button; }
    QWidget* results_window() const { return m_results.get(); }
    QPlainTextEdit* results_text() const { return m_results_text; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void show_figures();
    void store_figures();
    Prompter& prompter() const;

    FinanceAnalyzer m_analyzer;
    Prompter* m_prompter;
    QLineEdit* m_company = nullptr;
    QLabel* m_last_head = nullptr;
    QLabel* m_previous_head = nullptr;
    QPushButton* m_help_button = nullptr;
    QPushButton* m_choose_button = nullptr;
    std::map<int, FigureField*> m_last_fields;
    std::map<int, FigureField*> m_previous_fields;
    std::unique_ptr<QWidget> m_results;
    QPlainTextEdit* m_results_text = nullptr;
};

}  // namespace korval
