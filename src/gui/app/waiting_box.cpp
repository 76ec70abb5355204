#include "app/waiting_box.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QStringList>

namespace korval {

namespace {

const QString CANCEL = QStringLiteral("Отмена");
const QString STOPPING = QStringLiteral("Остановка: текущий документ дочитывается…");

// A message box that neither its own button, Escape nor a close request closes while a run goes on:
// they only ask the run to stop. The "Отмена" button is the box's own widget, not one of the message
// box's buttons, which would hide the box when pressed.
class CancellableBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    std::function<void()> on_cancel;
    QPushButton* cancel_button = nullptr;

    // Escape and closing the box press "Отмена" (once: it is disabled after the first press).
    void done(int result) override {
        if (cancel_button && cancel_button->isVisible()) {
            cancel_button->click();
            return;
        }
        QMessageBox::done(result);
    }
};

}  // namespace

WaitingBox::WaitingBox(const QString& text, QWidget* parent, bool paint_now)
    : m_receiver(std::make_unique<QObject>()), m_box(new CancellableBox(parent)), m_text(text), m_paint_now(paint_now) {
    m_box->setObjectName(OBJECT_NAME);
    m_box->setWindowTitle("Ожидайте");
    m_box->setText(text);
    m_box->setIcon(QMessageBox::Information);
    m_box->setStandardButtons(QMessageBox::NoButton);
    m_box->setWindowModality(Qt::NonModal);
    m_box->show();
    if (paint_now) QApplication::processEvents();
}

void WaitingBox::make_modal() {
    // Modality is taken when a window is shown.
    m_box->hide();
    m_box->setWindowModality(Qt::ApplicationModal);
    m_box->show();
}

void WaitingBox::show_text() {
    QStringList lines;
    if (!m_progress.isEmpty()) lines << m_progress;
    if (m_stopping) lines << (m_stopping_text.isEmpty() ? STOPPING : m_stopping_text);
    m_box->setText(lines.isEmpty() ? m_text : m_text + "\n\n" + lines.join('\n'));
}

void WaitingBox::set_text(const QString& text) {
    m_text = text;
    show_text();
    QApplication::processEvents();
}

void WaitingBox::set_progress(int done, int total) {
    m_progress = QStringLiteral("%1: %2 из %3").arg(m_progress_label).arg(done).arg(total);
    show_text();
}

void WaitingBox::post_progress(int done, int total) {
    QMetaObject::invokeMethod(m_receiver.get(), [this, done, total] { set_progress(done, total); }, Qt::QueuedConnection);
}

void WaitingBox::set_cancel(std::function<void()> on_cancel) {
    auto* box = static_cast<CancellableBox*>(m_box);
    box->on_cancel = std::move(on_cancel);
    m_stopping = false;
    if (!box->on_cancel) {
        if (box->cancel_button) box->cancel_button->hide();
        show_text();
        return;
    }
    if (!box->cancel_button) {
        box->cancel_button = new QPushButton(CANCEL, box);
        if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
            grid->addWidget(box->cancel_button, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignRight);
        QObject::connect(box->cancel_button, &QPushButton::clicked, box, [this, box] {
            if (!box->on_cancel) return;
            const auto cancel = std::move(box->on_cancel);
            box->on_cancel = nullptr;
            box->cancel_button->setEnabled(false);
            m_stopping = true;
            show_text();
            cancel();
        });
    }
    box->cancel_button->setEnabled(true);
    box->cancel_button->show();
    show_text();
}

QPushButton* WaitingBox::cancel_button() const {
    auto* button = static_cast<CancellableBox*>(m_box)->cancel_button;
    return button && button->isVisible() ? button : nullptr;
}

WaitingBox::~WaitingBox() {
    m_receiver.reset();  // progress lines still queued are dropped with it
    auto* box = static_cast<CancellableBox*>(m_box);
    box->on_cancel = nullptr;
    if (box->cancel_button) box->cancel_button->hide();
    m_box->hide();
    m_box->deleteLater();
    if (m_paint_now) QApplication::processEvents();
}

}  // namespace korval
