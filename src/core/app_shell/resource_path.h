#pragma once
// Packaged resources (pictures, the icon): read from the resource folder of the installation.

#include <QString>

namespace korval {

// "resources" beside the executable when present, else "resources" of the current folder when
// present (a run from the checkout), else the current folder.
QString resource_folder();

// `relative` split on "/" and "\" and joined onto the resource folder.
QString resource_path(const QString& relative);

}  // namespace korval
