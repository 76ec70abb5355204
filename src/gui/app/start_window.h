#pragma once
// The window shown at start until the main dialogue takes its place: the program's name, the
// working paths in use and what the command line asked for.

#include "app_shell/start_codes.h"
#include "app_shell/start_paths.h"

#include <QMainWindow>

namespace korval {

class StartWindow : public QMainWindow {
    Q_OBJECT
public:
    StartWindow(const StartPaths& paths, const StartRequest& request, QWidget* parent = nullptr);
};

}  // namespace korval
