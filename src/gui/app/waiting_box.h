#pragma once
// The modeless "Ожидайте" box shown while a long task runs: an information icon, painted before the
// work starts and closed when the object goes. While a run goes on beside the interface it also
// shows how many documents are done and offers "Отмена".

#include <QMessageBox>

#include <functional>
#include <memory>

class QPushButton;

namespace korval {

class WaitingBox {
public:
    static constexpr const char* OBJECT_NAME = "waiting_box";

    // `paint_now`: let the interface repaint at once when the box opens and when it closes (the
    // caller goes on working on the interface thread); otherwise the event loop paints it when it next
    // runs, and no event is handled inside the caller.
    explicit WaitingBox(const QString& text, QWidget* parent = nullptr, bool paint_now = true);
    ~WaitingBox();
    WaitingBox(const WaitingBox&) = delete;
    WaitingBox& operator=(const WaitingBox&) = delete;

    // Replaces the text (progress of a long task) and lets it repaint.
    void set_text(const QString& text);
    // "Обработано документов: done из total" under the text.
    void set_progress(int done, int total);
    // What the progress counts, when not documents.
    void set_progress_label(const QString& label) { m_progress_label = label; }
    // What the box says once "Отмена" is pressed, when the run does not stop after a document.
    void set_stopping_text(const QString& text) { m_stopping_text = text; }
    // Takes the input of every other window while it is shown (for a run the interface waits for).
    void make_modal();
    // The same from any thread: shown when the interface thread next handles events. Lines still on
    // their way when the box goes are dropped; no thread may call it once the box is being destroyed.
    void post_progress(int done, int total);
    // Offers "Отмена": the button, Escape or closing the box calls `on_cancel` once, and the box stays
    // until its owner closes it. Empty: the button goes.
    void set_cancel(std::function<void()> on_cancel);

    QMessageBox* box() const { return m_box; }
    // "Отмена" while it is offered, else null.
    QPushButton* cancel_button() const;

private:
    void show_text();

    std::unique_ptr<QObject> m_receiver;
    QMessageBox* m_box;
    QString m_text;
    QString m_progress;
    QString m_progress_label = QStringLiteral("Обработано документов");
    QString m_stopping_text;
    bool m_stopping = false;
    bool m_paint_now = true;
};

}  // namespace korval
