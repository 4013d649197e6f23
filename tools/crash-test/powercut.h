// A power cut under the database engine: a file-system layer that remembers what was written to
// the bank, its write-ahead log and its journal since each was last synced, and at a moment drawn
// from a seed puts a random part of it back, as a disk losing power would, then ends the process
// at once.
#pragma once

#include <QtGlobal>

#include <functional>

// Exit status of a process ended by the power cut.
constexpr int PowerCutExit = 99;

// Makes the layer the engine's default file system; call it before the bank is opened. The cut
// falls on the write, truncation or sync of a bank file numbered 1 to maxCalls, drawn from the
// seed. finishedActions tells, when a sync completes, how many learner actions had finished.
void InstallPowerCut(quint64 seed, int maxCalls, std::function<quint64()> finishedActions);
