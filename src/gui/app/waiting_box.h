#pragma once
// The modeless "Ожидайте" box shown while the interface thread works: no buttons, an information
// icon, painted before the work starts and closed when the object goes.

#include <QMessageBox>

namespace korval {

class WaitingBox {
public:
    explicit WaitingBox(const QString& text, QWidget* parent = nullptr);
    ~WaitingBox();
    WaitingBox(const WaitingBox&) = delete;
    WaitingBox& operator=(const WaitingBox&) = delete;

    // Replaces the text (progress of a long task) and lets it repaint.
    void set_text(const QString& text);

private:
    QMessageBox* m_box;
};

}  // namespace korval
