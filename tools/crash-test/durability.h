// What a finished learner action leaves in the bank, and the check that a bank after a crash
// still holds it.
//
// The driver names the places an action may change when it starts ("> what | place ...") and,
// once the action has finished, prints what those places hold, read back from the bank
// ("N what | place/field=value ..."). A place is "answ/<key>" (a question's bank row),
// "paper/<table>" (a paper table and its score row), "paper/<table>/<key>" (a row of a paper) or
// "rz/<day>" (a day of the study log). Keys and values are percent-encoded, so that a line splits
// at blanks.
#pragma once

#include <QDate>
#include <QString>

#include <utility>
#include <vector>

namespace db {
class Connection;
}

QString QuestionPlace(const QString& key);
QString PaperPlace(const QString& table);
QString PaperRowPlace(const QString& table, const QString& key);
QString DayPlace(const QDate& day);

// "place/field" and its value as the bank holds it now ("(none)" for a missing row).
using Fact = std::pair<QString, QString>;
std::vector<Fact> ReadFacts(db::Connection& cn, const QString& place);
// The facts of the places as one text for the driver's line: "place/field=value ...".
QString FactsText(db::Connection& cn, const QStringList& places);

// Compares the bank with the driver's output: every field holds what the last finished action
// that reported it left, except in the places of an action that had started and not finished
// (a count E3 there may be one more). Prints every difference and returns how many there are.
int CheckFinishedActions(db::Connection& cn, const QString& driverOutput);
