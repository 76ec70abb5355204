#pragma once
// The application object: every event, and so every slot invoked from a queued signal, is dispatched
// through notify(), where a failure becomes the error box instead of ending the program.

#include <QApplication>

#include <memory>
#include <string>

namespace korval {

class FatalErrorHandler;

class KorvalApplication : public QApplication {
    Q_OBJECT
public:
    KorvalApplication(int& argc, char** argv);
    ~KorvalApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Routes failures of any thread to the error box on the interface thread.
    void install_fatal_error_handler(std::shared_ptr<FatalErrorHandler> handler);

private:
    void show_fatal_error(const std::string& traceback);

    std::shared_ptr<FatalErrorHandler> m_handler;
    bool m_showing = false;
};

// Runs the event loop, then empties the temporary folder; returns the loop's exit code.
int run_application(QApplication& application);

}  // namespace korval
