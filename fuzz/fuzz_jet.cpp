// Fuzz target: Jet SQL statements, translated and then run on a small bank inside a transaction
// that is rolled back, so that Left, Right, Mid, len and CINT run on what the fuzzer writes.
#include "fuzzbank.h"

#include "platform/db/connection.h"
#include "platform/db/jetdialect.h"
#include "platform/db/recordset.h"

#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

bool isQuery(const QString& sql)
{
    static const QRegularExpression select(QStringLiteral(R"(^\s*(select|with)\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch();
}

void run(db::Connection& cn, const QString& sql)
{
    if (isQuery(sql)) {
        db::Recordset rs(cn);
        rs.open(sql);
        for (rs.first(); !rs.eof(); rs.next())
            for (int c = 0; c < rs.fieldCount(); ++c)
                (void)rs.value(c).toString();
    } else {
        cn.execute(sql);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzbank::connection();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        // Another file is named by an alias only; nothing is attached for the translation alone.
        (void)db::jet::translate(sql, [](const QString&) { return QStringLiteral("ext1"); });
    } catch (const db::Error&) {
    }
    db::Connection& cn = fuzzbank::connection();
    cn.begin();
    fuzzbank::guard(true);
    try {
        run(cn, sql);
    } catch (const db::Error&) {
        // The engine's and the dialect's refusals are expected outcomes.
    }
    fuzzbank::guard(false);
    while (cn.transactionLevel() > 0)
        cn.rollback();
    return 0;
}
