#pragma once
// The document formats the program reads and how a path's format is found.

#include "common/document_formats.h"

#include <QString>

namespace korval {

// The entry of AVAILABLE_FORMATS that stands for an extension: the other spellings of a picture
// format (".tif", ".jpeg") go by ".tiff" and ".jpg"; any other extension stands for itself.
QString filter_format_of(const QString& extension);

// The final path component: what follows the last "/" (or "\" on Windows; the whole path when there is none).
QString file_name_of(const QString& path);

// The extension of the final path component: its last "." and what follows, lower-cased; empty when
// the component has no ".". A bare name counts as its own final component.
QString format_of(const QString& path);

}  // namespace korval
