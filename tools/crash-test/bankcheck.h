// The consistency check of a bank after a crash: the file is whole, every figure agrees with
// the answers it counts, and papers and their score rows come in pairs.
#pragma once

#include <QString>

class TDM1;

// True for the name of a mock-paper table ("tab_exam" and a number).
bool IsPaperTableName(const QString& table);

// Prints every violation found in the data module's bank and returns how many there are.
int CheckBank(TDM1& dm);

// What the engine's integrity check finds wrong in a bank file (empty when nothing), or why
// the file does not open at all.
QString FileDamage(const QString& bankFile);
