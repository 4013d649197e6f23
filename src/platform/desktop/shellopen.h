// Opening documents with the desktop's own programs, through a seam tests can replace; pages
// the desktop cannot open are shown in the program's own viewer (pageviewer.h).
#pragma once

#include <QString>

#include <functional>

namespace desktop {

// Opens a file with the desktop's usual program. When the desktop cannot (no opener, no
// program for that kind of file, or the opener fails), an HTML page is shown in the program's
// own viewer instead, and a compiled help file (.chm) is replaced by its pages installed beside
// it (helpPageFor). False when neither the desktop nor the viewer could show it.
bool openDocument(const QString& path);

// The desktop opener used by openDocument; true when the desktop took the file. Tests replace
// it (an empty handler restores the desktop's): returning false stands for a machine without
// an opener, so the viewer takes over.
using OpenHandler = std::function<bool(const QString& path)>;
void setOpenHandler(OpenHandler handler);

// Whether the desktop has a program for this file. Without xdg-open the question is left to
// Qt's own launcher search (true here); with it, xdg-mime must name an application for the
// file's type by its own name, as xdg-open looks it up (not one of its aliases). A missing
// xdg-mime counts as yes.
bool desktopHasProgramFor(const QString& path);

// The page the viewer shows for a file: for a compiled help file, help/index.htm in the same
// folder; otherwise the file itself.
QString helpPageFor(const QString& path);

} // namespace desktop
