// Composes a question-bank update file: new chapters under a subject of their own, new
// questions with their texts and explanations, a law with key points and articles, and the
// tab_sj row naming the update and its product. The same options give the same file.
#pragma once

#include <QString>
#include <QtGlobal>

namespace makeupdate {

struct Options {
    quint64 seed = 20270101;
    int questions = 60;                                // new questions in all (at least 1)
    QString sjbs = QStringLiteral("QB51846-U2027-01"); // the update's identifier
    QString cpbs = QStringLiteral("QB51846");          // the product it belongs to
    // Up to a tenth of the questions (at most 99) go into this existing chapter of the bank
    // and also link this existing article; empty: only new chapters and articles.
    QString existingChapter = QStringLiteral("310101");
    QString existingArticle = QStringLiteral("010101003");
};

struct Summary {
    int questions = 0;
    int chapters = 0; // new chapter-tree rows
    int articles = 0;
    int lawRows = 0; // new headings and key points
};

// Writes the update into a new file at path (which must not exist), without a password.
// Throws std::runtime_error (or the data layer's error) on failure; leaves no file behind.
Summary writeUpdate(const Options& options, const QString& path);

} // namespace makeupdate
