#pragma once
// The built-in expressions of the object types, in type order (types without any are absent).

#include "common/ordered_map.h"

#include <QString>
#include <QStringList>

namespace korval {

const OrderedMap<QString, QStringList>& default_regular_expressions();

}  // namespace korval
