#include "field_table.h"

namespace field_keys {

// QStringLiteral keeps the texts in static storage: every record that holds a key
// refers to the same bytes, so 100,000 records cost no key allocations.
#define HANDLING_FIELD_KEY(key, ...) const QString key = QStringLiteral(#key);
HANDLING_FIELD_TABLE(HANDLING_FIELD_KEY)
#undef HANDLING_FIELD_KEY

const QList<QString> &optional_block()
{
    // Built on first use, so it never reads the constants above before they exist. The
    // optional rows stand in line order (field_table::read_order_holds).
    static const QList<QString> block = [] {
        QList<QString> list;
        for (const field_table::Field &field : field_table::FIELDS) {
            if (!field.required)
                list.append(*field.key);
        }
        return list;
    }();
    return block;
}

const QList<QString> &in_read_order()
{
    static const QList<QString> keys = [] {
        QList<QString> list;
        for (const field_table::Field &field : field_table::FIELDS)
            list.append(*field.key);
        return list;
    }();
    return keys;
}

} // namespace field_keys
