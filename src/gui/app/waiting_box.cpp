#include "app/waiting_box.h"

#include <QApplication>

namespace korval {

WaitingBox::WaitingBox(const QString& text, QWidget* parent) : m_box(new QMessageBox(parent)) {
    m_box->setWindowTitle("Ожидайте");
    m_box->setText(text);
    m_box->setIcon(QMessageBox::Information);
    m_box->setStandardButtons(QMessageBox::NoButton);
    m_box->setWindowModality(Qt::NonModal);
    m_box->show();
    QApplication::processEvents();
}

void WaitingBox::set_text(const QString& text) {
    m_box->setText(text);
    QApplication::processEvents();
}

WaitingBox::~WaitingBox() {
    m_box->hide();
    m_box->deleteLater();
    QApplication::processEvents();
}

}  // namespace korval
