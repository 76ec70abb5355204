#pragma once
// One of the two entry windows of the main dialogue: accepts every drag, hands the dropped items'
// local paths to the dialogue, and saves the settings when it closes.

#include <QStringList>
#include <QWidget>

#include <functional>

namespace korval {

class EntryWindow : public QWidget {
    Q_OBJECT
public:
    explicit EntryWindow(QWidget* parent = nullptr);

    std::function<void(const QStringList&)> on_drop;
    std::function<void()> on_close;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace korval
