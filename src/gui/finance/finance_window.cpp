/*
 * Runs the financial analysis window, with the analyzer as the state shared by every step. The
 * constructor lays out a grid with one row per entry of texts::LINES and two FigureFields per row,
 * one for the previous year and one for the last, keyed by the line code. Dropped or chosen paths
 * go to finance_drop_event, which stores the typed figures, reads each workbook and redraws the
 * grid through show_figures. get_financial_info stores the company and the figures again, then
 * shows the analyzer's text in a separate results window that this window owns. The years the
 * analyzer reports decide which columns are enabled and where stored figures go.
 */
#include "finance/finance_window.h"

#include "app_shell/prompter.h"
#include "finance/figure_field.h"
#include "finance/finance_texts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace korval {

namespace {

namespace texts = finance_texts;

const QString CHOOSE_BUTTON = QStringLiteral("Выбрать файлы...");
const QString CHOOSE_TITLE = QStringLiteral("Выберите файлы отчетности");
const QString CHOOSE_FILTER = QStringLiteral("Книги Excel (*.xls *.xlsx)");
const QString ERROR_TITLE = QStringLiteral("Ошибка");
const QString UNREADABLE = QStringLiteral("Не удалось прочитать книги:");

// Only the name is checked, without regard to case, so "REPORT.XLSX" passes; the content is left
// to the analyzer.
bool is_workbook(const QString& path) {
    return path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

// With a year, " (" plus the year plus ")" is appended to the head; without one the head stays
// bare.
QString year_head(const QString& head, const std::optional<int>& year) {
    return year ? head + QStringLiteral(" (%1)").arg(*year) : head;
}

QFont arial_13() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(13);
    return font;
}

}  // namespace

FinanceWindow::FinanceWindow(QStringList company_expressions, Prompter* prompter, QWidget* parent)
    : QWidget(parent), m_analyzer(std::move(company_expressions)), m_prompter(prompter) {
    setObjectName(QStringLiteral("finance_window"));
    setWindowTitle(texts::WINDOW_TITLE);
    setAcceptDrops(true);

    auto* grid = new QGridLayout(this);
    auto* hint = new QLabel(texts::DROP_HINT, this);
    hint->setFont(arial_13());
    hint->setAlignment(Qt::AlignCenter);
    grid->addWidget(hint, 0, 0, 1, 4);
    m_choose_button = new QPushButton(CHOOSE_BUTTON, this);
    connect(m_choose_button, &QPushButton::clicked, this, &FinanceWindow::choose_files);
    grid->addWidget(m_choose_button, 1, 3);

    grid->addWidget(new QLabel(texts::COMPANY_LABEL, this), 2, 0);
    m_company = new QLineEdit(this);
    grid->addWidget(m_company, 2, 1, 1, 3);

    QFont bold = font();
    bold.setBold(true);
    const auto head = [&](const QString& text, int column) {
        auto* label = new QLabel(text, this);
        label->setFont(bold);
        grid->addWidget(label, 3, column);
        return label;
    };
    head(texts::FIELD_NAME_HEAD, 0);
    head(texts::FIELD_CODE_HEAD, 1);
    m_previous_head = head(texts::PREVIOUS_YEAR_HEAD, 2);
    m_last_head = head(texts::LAST_YEAR_HEAD, 3);

    int row = 4;
    for (const auto& line : texts::LINES) {
        grid->addWidget(new QLabel(line.name, this), row, 0);
        grid->addWidget(new QLabel(QString::number(line.code), this), row, 1);
        // operator[] creates the entry, so figure_field finds each line's field by its code in
        // either column.
        m_previous_fields[line.code] = new FigureField(this);
        m_last_fields[line.code] = new FigureField(this);
        grid->addWidget(m_previous_fields[line.code], row, 2);
        grid->addWidget(m_last_fields[line.code], row, 3);
        ++row;
    }
    m_help_button = new QPushButton(texts::HELP_BUTTON, this);
    connect(m_help_button, &QPushButton::clicked, this, [this] { get_financial_info(); });
    grid->addWidget(m_help_button, row, 0, 1, 4);
    // With no data yet, neither year exists, so every field starts empty and disabled.
    show_figures();
    // The grid of every line needs more room than that: the layout's minimum size takes over.
    resize(400, 229);
}

FinanceWindow::~FinanceWindow() = default;

Prompter& FinanceWindow::prompter() const {
    // The prompter given to the constructor is used when set; otherwise the program's current one
    // is dereferenced.
    return m_prompter ? *m_prompter : *current_prompter();
}

FigureField* FinanceWindow::figure_field(int code, bool last_year) const {
    const auto& fields = last_year ? m_last_fields : m_previous_fields;
    const auto found = fields.find(code);
    return found == fields.end() ? nullptr : found->second;
}

void FinanceWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void FinanceWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Only local file URLs are kept. The drop is accepted even when none are, and finance_drop_event
// then reads nothing but still redraws the grid.
void FinanceWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    finance_drop_event(paths);
}

void FinanceWindow::choose_files() {
    const QStringList paths = prompter().ask_open_files(CHOOSE_TITLE, CHOOSE_FILTER);
    if (!paths.isEmpty()) finance_drop_event(paths);
}

void FinanceWindow::finance_drop_event(const QStringList& local_paths) {
    // What the user typed is kept: it counts as the earlier figure, which a workbook does not replace.
    store_figures();
    QStringList unreadable;
    for (const QString& path : local_paths) {
        // Anything that is not an existing file ending in .xls or .xlsx is skipped without a word;
        // only workbooks whose reading throws are named in the warning.
        if (!QFileInfo(path).isFile() || !is_workbook(path)) continue;
        try {
            m_analyzer.update_file(path);
        } catch (const std::exception& e) {
            unreadable << QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what()));
        }
    }
    // The field is overwritten only when the analyzer has found a company name; otherwise whatever
    // the user typed stays.
    if (m_analyzer.company()) m_company->setText(*m_analyzer.company());
    show_figures();
    if (!unreadable.isEmpty())
        prompter().show_message(MessageKind::Warning, ERROR_TITLE, UNREADABLE + '\n' + unreadable.join('\n'));
}

void FinanceWindow::show_figures() {
    const std::optional<int> last = m_analyzer.last_year();
    const std::optional<int> previous = m_analyzer.previous_year();
    m_last_head->setText(year_head(texts::LAST_YEAR_HEAD, last));
    m_previous_head->setText(year_head(texts::PREVIOUS_YEAR_HEAD, previous));
    const auto show = [&](const std::map<int, FigureField*>& fields, const std::optional<int>& year) {
        // at() requires that each year the analyzer reports is a key of its data.
        const FinanceYear* figures = year ? &m_analyzer.data().at(*year) : nullptr;
        for (const auto& [code, field] : fields) {
            FinanceFigure value;
            if (figures)
                if (const auto found = figures->find(code); found != figures->end()) value = found->second;
            field->set_figure(value);
            // A column without a year has nowhere to keep a figure.
            field->setEnabled(year.has_value());
        }
    };
    show(m_last_fields, last);
    show(m_previous_fields, previous);
}

void FinanceWindow::store_figures() {
    const auto store = [&](const std::map<int, FigureField*>& fields, const std::optional<int>& year) {
        // A column without a year is disabled, and its text is not stored anywhere.
        if (!year) return;
        for (const auto& [code, field] : fields) m_analyzer.set_figure(*year, code, field->figure());
    };
    store(m_last_fields, m_analyzer.last_year());
    store(m_previous_fields, m_analyzer.previous_year());
}

QWidget* FinanceWindow::get_financial_info() {
    // Without any data this returns null before touching the company or the figures.
    if (m_analyzer.data().empty()) return nullptr;
    const QString company = m_company->text().trimmed();
    // A blank or whitespace-only company field leaves the analyzer's company unchanged.
    if (!company.isEmpty()) m_analyzer.set_company(company);
    store_figures();
    const std::optional<QString> text = m_analyzer.analyze();
    // An absent or empty text returns null, and any earlier results window stays as it was.
    if (!text || text->isEmpty()) return nullptr;

    // Replacing m_results destroys the previous results window and its text edit, so
    // m_results_text is set again just below to point into the new one.
    m_results = std::make_unique<QWidget>();
    m_results->setObjectName(QStringLiteral("finance_results_window"));
    m_results->setWindowTitle(texts::RESULTS_TITLE + m_company->text());
    auto* layout = new QVBoxLayout(m_results.get());
    m_results_text = new QPlainTextEdit(m_results.get());
    m_results_text->setReadOnly(true);
    m_results_text->setFont(arial_13());
    m_results_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_results_text->setPlainText(*text);
    layout->addWidget(m_results_text);
    m_results->resize(950, 600);
    m_results->show();
    return m_results.get();
}

}  // namespace korval
