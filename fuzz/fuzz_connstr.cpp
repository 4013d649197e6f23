// Fuzz target: connection strings. Whatever the parser reads back, the program's own writer
// writes as a connection string that parses to the same data source and password.
#include "platform/db/connection.h"
#include "shell/schema.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const db::ConnectionString cs = db::ConnectionString::parse(text);
    const db::ConnectionString again =
        db::ConnectionString::parse(schema::connectionString(cs.dataSource, cs.password));
    if (again.dataSource != cs.dataSource || again.password != cs.password) {
        std::fprintf(stderr, "connection string: read [%s] [%s], written and read again [%s] [%s]\n",
                     qPrintable(cs.dataSource), qPrintable(cs.password), qPrintable(again.dataSource),
                     qPrintable(again.password));
        std::abort();
    }
    return 0;
}
