#pragma once

#include "line_layout.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <iterator>
#include <optional>
#include <utility>

// One vehicle line: its identifier, all tokens as read, the index of the drive-type token,
// and the field members as texts in the order they were first set.
//
// Held densely, because modded files carry 100,000 vehicles and the writer and the exports
// visit every one: the tokens are spans of one text (for a record read from a file, the
// file's line itself, shared with the document), and a record as the reader made it holds
// no list of members at all: they are the ones the line layout gives for its anchor and
// token count, each reading its token. The list is made on the first change of a member,
// and a member gets its own text only when it is set. Every block a record holds is one
// more to allocate on reading, to free on closing and to wait for on visiting.
class VehicleRecord {
public:
    QString id;     // token 0 upper-cased (full case mapping)
    int anchor = 0; // "_anchor": index of the drive-type token, 10 to 24

private:
    // Beside anchor, where the record has room for it without growing: the index among
    // the document's lines of the line the record was read from, or -1.
    qint32 read_line_ = -1;

public:
    // For the reader: the record of a vehicle line, its tokens views into line (which the
    // record keeps, sharing its data), its anchor the one found for them and its members
    // the ones the layout gives (line_layout::MEMBERS), each reading its token. The tokens
    // must be in line order, apart from one another and the line must hold every
    // position the layout's required members take. line_index is the line's index among
    // the document's lines. The caller sets id.
    // decoded is line's text one character a byte, which the tokens view.
    static VehicleRecord read_from_tokens(const QByteArray &line, QStringView decoded,
                                          const QList<QStringView> &tokens, int anchor,
                                          qsizetype line_index);

    // "_parts": every token of the line, exactly as read. A handling file is Latin-1, one
    // byte a character, and so are the tokens: held as its bytes, a line takes half the
    // memory of its UTF-16 text, and the largest files are mostly vehicle lines.
    qsizetype part_count() const { return wide_ ? spans_.size() / 2 : spans_.size(); }
    QLatin1StringView part(qsizetype index) const
    {
        const quint32 *spans = spans_.constData();
        if (wide_)
            return QLatin1StringView(text_.constData() + spans[2 * index],
                                     qsizetype(spans[2 * index + 1]));
        const quint32 span = spans[index];
        return QLatin1StringView(text_.constData() + (span & 0xFFFF), qsizetype(span >> 16));
    }
    QStringList parts() const;
    // Replaces the tokens with copies of these; the members keep their texts. A token
    // must be Latin-1, as every token of a file is.
    void set_parts(const QStringList &parts);

    // The members in first-set order.
    qsizetype field_count() const { return edits_ ? edits_->members.size() : layout_members_; }
    QStringView field_key(qsizetype index) const;
    // A member's text: Latin-1 while it reads its token, UTF-16 once it is set (a set text
    // may hold a character Latin-1 cannot, which the writer then refuses).
    QAnyStringView field_text(qsizetype index) const
    {
        if (!edits_)
            return part(line_layout::position_of(int(index), read_anchor_));
        const qint32 source = edits_->members[index].source;
        return source >= 0 ? QAnyStringView(part(source))
                           : QAnyStringView(edits_->texts[-1 - source]);
    }
    QList<std::pair<QString, QString>> fields() const;

    // The text under a key, or nothing when the record lacks it. The view lasts until the
    // record is next changed.
    std::optional<QAnyStringView> value(QStringView key) const;
    // The same for a known key's index (known_key_index), without the lookup of the key.
    std::optional<QAnyStringView> known_value(int known_index) const;
    bool has(QStringView key) const { return member_index(key) >= 0; }
    QString value_or(QStringView key, const QString &fallback) const;
    // Sets a key: a key set again keeps its place, a new key goes to the end.
    void set(const QString &key, const QString &text);
    // Takes a key out; false when the record lacks it.
    bool remove(QStringView key);
    // Adds the member of a known key (known_key_index) that reads token part_index until
    // it is set to a text. The record must not hold that key yet.
    void add_member_from_part(int known_index, qsizetype part_index);

    // Index of a key among the field members of a vehicle line (the reader's order), or -1.
    static int known_key_index(QStringView key);
    // The key of a member as such an index (-1 for a key outside the table): for the writer,
    // which visits each member once.
    int field_known_index(qsizetype index) const
    {
        if (!edits_)
            return int(index);
        const qint32 key = edits_->members[index].key;
        return key >= 0 ? int(key) : -1;
    }

    // Whether the record is exactly as the reader made it from its line: its tokens are the
    // line's tokens, its anchor the reader's, every member reads the token the layout puts
    // it at, and nothing was set, removed or replaced since.
    bool as_read() const { return as_read_ && anchor == read_anchor_; }
    // Whether line is the very text the record was read from (shared data, not equal text).
    // New tokens (set_parts) end it; a change of members leaves it.
    bool read_from(const QByteArray &line) const { return read_ && text_.isSharedWith(line); }
    // The index among its document's lines of the line the reader made the record from,
    // or -1 once it has new tokens (set_parts) or when no reader made it. Copies keep it,
    // so it names a line of another document too: read_from tells whether a document's
    // line at that index is still the very one.
    qsizetype read_line() const { return read_ ? read_line_ : -1; }
    // When the record is as read and its tokens lie in its line joined by single tabs with
    // nothing else between them, the line's text from the first token's start to the last
    // token's end (exactly what the writer makes of the record); otherwise a null view.
    QLatin1StringView joined_tokens() const;

    friend bool operator==(const VehicleRecord &a, const VehicleRecord &b);

    // Asks the processor to start loading the record's tokens, members and identifier.
    // Loops over many records call it a few records ahead: each record's data lies in
    // blocks of its own, and waiting for them one after the other, record by record, was
    // most of the time of writing and exporting a large file.
    void prefetch() const;

private:
    // key >= 0: a known key's index; key < 0: extra_keys[-1 - key].
    // source >= 0: the token of that index; source < 0: texts[-1 - source].
    struct Member {
        qint32 key;
        qint32 source;
    };
    // The members once one was changed, apart from the record: few records are edited.
    struct Edits : QSharedData {
        QList<Member> members;
        QStringList texts;      // texts of set members
        QStringList extra_keys; // keys outside the field table, rare
    };

    qsizetype member_index(QStringView key) const;
    qsizetype member_index_known(int known) const;
    void set_source(const QString &key, qint32 source);
    // The members as a list of their own, which a change of a member needs.
    Edits &edits();
    // Gives every member that reads a token a text of its own.
    void detach_members_from_parts();
    // The spans of tokens, views into decoded, which is text one character a byte.
    void set_spans(const QByteArray &text, QStringView decoded, const QList<QStringView> &tokens);

    QByteArray text_; // the Latin-1 text the token spans point into
    // Per token, in a line of fewer than 65,536 units, its start in the low and its size
    // in the high 16 bits of one number; in a longer line (wide_) its start and its size.
    QList<quint32> spans_;
    QSharedDataPointer<Edits> edits_; // null: the members the layout gives
    quint8 layout_members_ = 0;       // without edits_: how many members the layout gives
    // The anchor the members were read at: a change of anchor moves no member.
    quint8 read_anchor_ = 0;
    bool wide_ = false;
    bool as_read_ = false;
    bool read_ = false;   // text_ is the line the reader made the record from
    bool joined_ = false; // the tokens are all of text_ between the first and the last,
                          // each two apart by one tab
};
Q_DECLARE_TYPEINFO(VehicleRecord, Q_RELOCATABLE_TYPE);

// Map from identifier to record, iterating in the order of first appearance; storing a
// record under an identifier already present replaces it in its place.
//
// The records lie in blocks of BLOCK records, each shared between copies of the map until
// one of them changes a record of it: the editor keeps the document as read beside the one
// it edits, and a change of one vehicle then copies the block of that vehicle, not every
// record of the file.
class VehicleMap {
    struct Block : QSharedData {
        QList<VehicleRecord> records;
    };
    using BlockPointer = QSharedDataPointer<Block>;

public:
    static constexpr int BLOCK_BITS = 9;
    static constexpr qsizetype BLOCK = qsizetype(1) << BLOCK_BITS;

    // The records in their order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = VehicleRecord;
        using difference_type = qsizetype;
        using pointer = const VehicleRecord *;
        using reference = const VehicleRecord &;

        const_iterator() = default;
        const VehicleRecord &operator*() const { return (*block_)->records.at(offset_); }
        const VehicleRecord *operator->() const { return &**this; }
        const_iterator &operator++()
        {
            if (++offset_ == BLOCK) {
                ++block_;
                offset_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;

    private:
        friend class VehicleMap;
        const_iterator(const BlockPointer *block, qsizetype offset) : block_(block), offset_(offset)
        {}
        const BlockPointer *block_ = nullptr;
        qsizetype offset_ = 0;
    };

    const VehicleRecord *find(const QString &id) const;
    // The record to change: only its block is copied when another map shares it.
    VehicleRecord *find(const QString &id);
    // The index for at() of the record under id, or -1. Records do not lie in one block of
    // memory: an index is never worked out from a record's address.
    qsizetype index_of(const QString &id) const;
    bool contains(const QString &id) const { return find(id) != nullptr; }
    // Replaces the record under record.id in its place, or appends it.
    void insert(VehicleRecord record);
    // Room for this many records, so that a reader filling the map moves none of them.
    void reserve(qsizetype records);
    // Gives back the room for records that reserve left unused.
    void squeeze();
    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // The records in the order of first appearance.
    const VehicleRecord &at(qsizetype index) const
    {
        return blocks_.at(index >> BLOCK_BITS)->records.at(index & (BLOCK - 1));
    }
    // VehicleRecord::prefetch of the record at index, when there is one.
    void prefetch(qsizetype index) const
    {
        if (index < size_)
            at(index).prefetch();
    }
    const_iterator begin() const { return const_iterator(blocks_.constData(), 0); }
    const_iterator end() const
    {
        return const_iterator(blocks_.constData() + (size_ >> BLOCK_BITS), size_ & (BLOCK - 1));
    }
    // Identifiers ascending by code point (the order of the list, the reports and the pages).
    QStringList sorted_ids() const;
    // The same order as indices for at(), after giving visit every record in the records'
    // own order (the processor is asked to load each a few records ahead). A caller that
    // reads much of every record does best to read the records in their own order (their
    // memory lies in that order) and only then arrange what it made in sorted order, as
    // the exports do; this does both in one pass over the records.
    QList<qsizetype> sorted_indices(const std::function<void(const VehicleRecord &)> &visit) const;

    // Equal records in the same order; a block both maps share is equal without a look.
    friend bool operator==(const VehicleMap &a, const VehicleMap &b);

private:
    // The slot of id in index_: the one that holds it, or the empty one where it goes.
    qsizetype slot_of(const QString &id, quint32 hash) const;
    // Makes index_ a table of at least twice records slots (a power of two).
    void grow_index(qsizetype records);
    VehicleRecord &mutable_at(qsizetype index)
    {
        return blocks_[index >> BLOCK_BITS]->records[index & (BLOCK - 1)];
    }

    QList<BlockPointer> blocks_; // every block but the last holds BLOCK records
    qsizetype size_ = 0;
    // Open addressing over the records: a slot is 0 when empty, otherwise the identifier's
    // hash in the high and its record's index + 1 in the low 32 bits. Half the size of a
    // QHash node a record, and the stored hash spares reading a record's identifier on
    // nearly every probe that does not find it.
    QList<quint64> index_;
};

// A handling file as read: the records and every line. A plain value: copying it is a
// full, independent copy.
struct HandlingDocument {
    VehicleMap cars;
    // Each line as its Latin-1 bytes with its "\n", the last one without when the file lacks
    // it.
    QList<QByteArray> raw_lines;

    friend bool operator==(const HandlingDocument &, const HandlingDocument &) = default;
};
