// A scoped transaction: everything done while it lives lands together on commit(), or not at
// all when the scope is left without commit() (an exception, an early return).
#pragma once

#include "connection.h"

namespace db {

class Transaction {
public:
    explicit Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }
    ~Transaction()
    {
        if (open_) {
            try {
                connection_.rollback();
            } catch (...) {
                // A rollback that fails leaves the engine to discard the transaction itself.
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit()
    {
        connection_.commit();
        open_ = false;
    }
    void rollback()
    {
        open_ = false;
        connection_.rollback();
    }

private:
    Connection& connection_;
    bool open_ = true;
};

} // namespace db
