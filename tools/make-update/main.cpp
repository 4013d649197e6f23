// make-update: builds a question-bank update file (new chapters, questions, articles and key
// points, and the row naming the update), the same file for the same options.
#include "update.h"

#include "platform/db/error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

// Bad usage and failures both exit with 1; 2 is kept for an output file that already exists.
constexpr int ExitError = 1;
constexpr int ExitFileExists = 2;

void printErr(const QString& text)
{
    std::fprintf(stderr, "make-update: %s\n", text.toLocal8Bit().constData());
}

const char* const UsageText =
    "usage: make-update --out FILE [--questions N] [--seed N] [--id UPDATE-ID]\n"
    "                   [--product PRODUCT-ID] [--chapter CODE --article CODE | --no-existing]\n"
    "  --questions N   new questions in all (default 60, at most 49500)\n"
    "  --id            the update's identifier (sjbs; default QB51846-U2027-01)\n"
    "  --product       the product the update belongs to (cpbs; default QB51846)\n"
    "  --chapter, --article\n"
    "                  an existing chapter and article that up to a tenth of the\n"
    "                  questions go into and link (default 310101 and 010101003)\n"
    "  --no-existing   only new chapters and articles\n"
    "  --help          this text\n";

// The function returns ExitError so that option errors can be returned straight from main.
int usage(const QString& problem)
{
    printErr(problem);
    std::fputs(UsageText, stderr);
    return ExitError;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    makeupdate::Options options;
    QString out;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that needs a value but comes last has no value, so it falls through to the
        // "unknown or incomplete" message.
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        // --help prints to stdout and exits 0 as soon as it is reached, even if other options were
        // given before it.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(UsageText, stdout);
            return 0;
        }
        if (a == QLatin1String("--out") && hasValue) {
            out = args[++i];
        } else if (a == QLatin1String("--questions") && hasValue) {
            // Zero, negative and non-numeric counts are rejected here.
            options.questions = args[++i].toInt(&ok);
            if (!ok || options.questions <= 0)
                return usage(QStringLiteral("--questions needs a positive whole number"));
        } else if (a == QLatin1String("--seed") && hasValue) {
            // Any value that fits an unsigned 64-bit number is accepted as the seed.
            options.seed = args[++i].toULongLong(&ok);
            if (!ok) return usage(QStringLiteral("--seed needs a whole number"));
        } else if (a == QLatin1String("--id") && hasValue) {
            options.sjbs = args[++i];
        } else if (a == QLatin1String("--product") && hasValue) {
            options.cpbs = args[++i];
        } else if (a == QLatin1String("--chapter") && hasValue) {
            options.existingChapter = args[++i];
        } else if (a == QLatin1String("--article") && hasValue) {
            options.existingArticle = args[++i];
        } else if (a == QLatin1String("--no-existing")) {
            // Options are applied in order, so a later --chapter or --article sets its value again
            // after --no-existing.
            options.existingChapter.clear();
            options.existingArticle.clear();
        } else {
            return usage(QStringLiteral("unknown or incomplete option: ") + a);
        }
    }
    if (out.isEmpty()) return usage(QStringLiteral("--out is required"));
    // These limits are checked after parsing, so they apply to the defaults in Options as well as
    // to given values.
    if (options.sjbs.isEmpty() || options.sjbs.size() > 50 || options.cpbs.isEmpty() ||
        options.cpbs.size() > 50)
        return usage(QStringLiteral("--id and --product need 1 to 50 characters"));
    // Empty codes pass, which is how --no-existing reaches writeUpdate.
    if (options.existingChapter.size() > 6 || options.existingArticle.size() > 12)
        return usage(QStringLiteral("--chapter takes a code of up to 6 characters, --article up to 12"));
    // An existing output is reported and left untouched, with its own exit code.
    if (QFileInfo::exists(out)) {
        printErr(QStringLiteral("%1 already exists; it is left as it is").arg(out));
        return ExitFileExists;
    }
    try {
        // writeUpdate returns the counts printed in the one-line report.
        const makeupdate::Summary s = makeupdate::writeUpdate(options, out);
        std::printf("%s: %d questions, %d chapter rows, %d articles, %d law rows\n",
                    out.toLocal8Bit().constData(), s.questions, s.chapters, s.articles, s.lawRows);
    } catch (const db::Error& e) {
        printErr(QStringLiteral("database error: ") + e.message());
        return ExitError;
    } catch (const std::exception& e) {
        printErr(QString::fromUtf8(e.what()));
        return ExitError;
    }
    return 0;
}
