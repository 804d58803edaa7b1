/*
 * Finds members of a vehicle line by key and the anchor of split tokens, using the member table
 * and the constexpr rules of the header. An unknown key gives -1, as does a line without an
 * anchor.
 */
#include "line_layout.h"

namespace line_layout {

int member_index(QStringView key)
{
    for (int i = 0; i < MEMBER_COUNT; ++i) {
        if (*MEMBERS[std::size_t(i)].key == key)
            return i;
    }
    return -1;
}

qsizetype position_of(QStringView key, int anchor)
{
    const int member = member_index(key);
    return member < 0 ? -1 : position_of(member, anchor);
}

const QList<QString> &keys_in_line_order()
{
    static const QList<QString> keys = [] {
        QList<QString> list;
        for (const int member : LINE_ORDER)
            list.append(*MEMBERS[std::size_t(member)].key);
        return list;
    }();
    return keys;
}

int find_anchor(const QList<QStringView> &tokens)
{
    return find_anchor_in(tokens.size(), [&tokens](qsizetype i) { return tokens[i]; });
}

} // namespace line_layout
