// A small question bank in a temporary folder for the database fuzz targets.
#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace fuzzbank {

// Creates the bank once per process (the bank's own tables plus a table "q" whose columns hold
// every kind of value a filter compares) and returns the open connection. Statements the
// fuzzer writes may read and change rows but cannot leave the file: attaching, pragmas,
// transaction control and runaway queries are refused by the engine.
db::Connection& connection();

// Makes the statements of one input subject to those limits (on) or lifts them (off), so
// that the harness can run its own transaction around the input.
void guard(bool on);

} // namespace fuzzbank
