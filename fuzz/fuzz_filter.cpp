// Fuzz target: recordset filters in ADO syntax, parsed and applied to the rows of a small bank.
#include "fuzzbank.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<db::Recordset> questions;
int allRows = 0;

// Applies a filter and returns how many rows it lets through, checking the record numbers.
int countRows(db::Recordset& rs, const QString& filter)
{
    rs.setFilter(filter);
    rs.setFiltered(true);
    int seen = 0;
    for (rs.first(); !rs.eof(); rs.next()) {
        ++seen;
        if (rs.recNo() != seen) {
            std::fprintf(stderr, "filter: row %d of the filtered rows says it is row %d\n", seen, rs.recNo());
            std::abort();
        }
    }
    if (seen != rs.recordCount() || seen > allRows) {
        std::fprintf(stderr, "filter: %d rows walked, %d counted, %d in the table\n", seen, rs.recordCount(),
                     allRows);
        std::abort();
    }
    // Sorting the filtered rows keeps the same number of them.
    rs.setSort(QStringLiteral("A6 DESC, A1"));
    if (rs.recordCount() != seen) {
        std::fprintf(stderr, "filter: %d rows before sorting, %d after\n", seen, rs.recordCount());
        std::abort();
    }
    rs.setSort(QString());
    rs.setFiltered(false);
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    questions = std::make_unique<db::Recordset>(fuzzbank::connection());
    questions->open(QStringLiteral("select * from q order by A1"));
    allRows = questions->recordCount();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    db::Recordset& rs = *questions;
    rs.setFiltered(false);
    rs.setSort(QString());
    rs.setFilter(QString());
    int matching = -1;
    try {
        matching = countRows(rs, text);
    } catch (const db::Error&) {
        // A filter the parser refuses is an expected outcome.
    }
    if (matching < 0) return 0;
    try {
        // A row is in the filter, in its negation, or unknown to both (a null compared): never in both.
        const int negated = countRows(rs, QStringLiteral("not (") + text + u')');
        if (matching + negated > allRows) {
            std::fprintf(stderr, "filter: %d rows match, %d match its negation, %d in the table\n", matching,
                         negated, allRows);
            std::abort();
        }
    } catch (const db::Error&) {
        // The negation can pass the nesting limit that the filter itself kept to.
    }
    return 0;
}
