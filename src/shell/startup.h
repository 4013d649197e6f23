// The program's start sequence, in its fixed order.
#pragma once

#include <QString>

namespace desktop {
class SingleInstance;
}

// Applies the program's style sheet and bundled CJK font.
void ApplyLook(const QString& programFolder);

// Makes Chinese the default locale and loads Qt's Chinese translations for its own windows (file
// dialogs), once, when installed.
void UseChineseLocale();

// Runs the start sequence up to the message loop: the single-copy check, the movie runtime
// check, the data module, and the main, progress and dialog windows. Returns false when the
// program must end now (after any message). programFolder empty: the executable's folder.
bool StartProgram(desktop::SingleInstance* single, const QString& programFolder = {});

// The open bank's health at start: a read-only bank is refused with a clear message; on the
// first start of a day a damaged bank is offered its newest backup (never written to), and a
// sound one is backed up. False when the program must end now (after its message).
bool CheckBank();

// Frees what StartProgram made, in reverse order.
void StopProgram();
