// Qt's own file dialog in the program's language: the columns it formats with the system's
// locale (modification dates, file sizes) follow the program's default locale instead, and the
// type column names folders and files in Chinese.
#pragma once

class QFileDialog;

namespace desktop {

// Call before the dialog is shown; the dialog owns what this adds.
void useDefaultLocale(QFileDialog& dialog);

} // namespace desktop
