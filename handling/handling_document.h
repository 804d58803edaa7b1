#pragma once

#include "line_layout.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// One vehicle line: its identifier, all tokens as read, the index of the drive-type token,
// and the field members as texts in the order they were first set.
//
// Held densely, because modded files carry 100,000 vehicles and the writer and the exports
// visit every one: the tokens are spans of one text (for a record read from a file, the
// file's line itself, shared with the document), and a member read from the line names
// its token instead of holding a text of its own. A member gets its own text only when it
// is set. One string per token and per member made a record some forty heap blocks, and
// visiting them was most of the time of saving and exporting a large file.
class VehicleRecord {
public:
    QString id;     // token 0 upper-cased (full case mapping)
    int anchor = 0; // "_anchor": index of the drive-type token, 10 to 24

    // "_parts": every token of the line, exactly as read.
    qsizetype part_count() const { return spans_.size(); }
    QStringView part(qsizetype index) const
    {
        const Span span = spans_[index];
        return QStringView(text_.constData() + span.start, qsizetype(span.size));
    }
    QStringList parts() const;
    // Replaces the tokens with copies of these; the members keep their texts.
    void set_parts(const QStringList &parts);
    // Replaces the tokens with views into line, which the record keeps (sharing its data);
    // every token must lie inside line. The members keep their texts.
    void set_parts(const QString &line, const QList<QStringView> &tokens);

    // The members in first-set order.
    qsizetype field_count() const { return members_.size(); }
    QStringView field_key(qsizetype index) const;
    QStringView field_text(qsizetype index) const
    {
        const qint32 source = members_[index].source;
        return source >= 0 ? part(source) : QStringView(texts_[-1 - source]);
    }
    QList<std::pair<QString, QString>> fields() const;

    // The text under a key, or nothing when the record lacks it. The view lasts until the
    // record is next changed.
    std::optional<QStringView> value(QStringView key) const;
    // The same for a known key's index (known_key_index), without the lookup of the key.
    std::optional<QStringView> known_value(int known_index) const;
    bool has(QStringView key) const { return member_index(key) >= 0; }
    QString value_or(QStringView key, const QString &fallback) const;
    // Sets a key: a key set again keeps its place, a new key goes to the end.
    void set(const QString &key, const QString &text);
    // Takes a key out; false when the record lacks it.
    bool remove(QStringView key);
    // For the reader: adds the member of a known key (known_key_index) that reads token
    // part_index until it is set to a text. The record must not hold that key yet.
    void add_member_from_part(int known_index, qsizetype part_index);

    // Index of a key among the 27 members of a vehicle line (the reader's order), or -1.
    static int known_key_index(QStringView key);
    // The key of a member as such an index (-1 for a key outside the 27): for the writer,
    // which visits each member once.
    int field_known_index(qsizetype index) const
    {
        const qint32 key = members_[index].key;
        return key >= 0 ? int(key) : -1;
    }

    // Whether the record is exactly as the reader made it from its line: its tokens are the
    // line's tokens, its anchor the reader's, every member reads the token the layout puts it
    // at, and nothing was set, removed or replaced since.
    bool as_read() const { return as_read_ && anchor == read_anchor_; }
    // Whether line is the very text the record was read from (shared data, not equal text).
    bool read_from(const QString &line) const
    {
        return as_read() && text_.constData() == line.constData();
    }
    // When the record is as read and its tokens lie in its line joined by single tabs with
    // nothing else between them, the line's text from the first token's start to the last
    // token's end (exactly what the writer makes of the record); otherwise a null view.
    QStringView joined_tokens() const;
    // For the reader, once it has made the record from its line.
    void mark_as_read()
    {
        as_read_ = true;
        read_anchor_ = anchor;
    }

    friend bool operator==(const VehicleRecord &a, const VehicleRecord &b);

    // Asks the processor to start loading the record's tokens, members and identifier.
    // Loops over many records call it a few records ahead: each record's data lies in
    // blocks of its own, and waiting for them one after the other, record by record, was
    // most of the time of writing and exporting a large file.
    void prefetch() const;

private:
    struct Span {
        quint32 start;
        quint32 size;
    };
    // key >= 0: a known key's index; key < 0: extra_keys_[-1 - key].
    // source >= 0: the token of that index; source < 0: texts_[-1 - source].
    struct Member {
        qint32 key;
        qint32 source;
    };

    qsizetype member_index(QStringView key) const;
    qsizetype member_index_known(int known) const;
    void set_source(const QString &key, qint32 source);
    // Gives every member that reads a token a text of its own.
    void detach_members_from_parts();

    QString text_; // the text the token spans point into
    QList<Span> spans_;
    QList<Member> members_;
    QStringList texts_;      // texts of set members
    QStringList extra_keys_; // keys outside the 27, rare
    bool as_read_ = false;
    int read_anchor_ =
        -1; // anchor is open to callers: a record whose anchor moved is no longer as read
};

// Map from identifier to record, iterating in the order of first appearance; storing a
// record under an identifier already present replaces it in its place.
class VehicleMap {
public:
    using const_iterator = QList<VehicleRecord>::const_iterator;

    const VehicleRecord *find(const QString &id) const;
    VehicleRecord *find(const QString &id);
    bool contains(const QString &id) const { return index_.contains(id); }
    // Replaces the record under record.id in its place, or appends it.
    void insert(VehicleRecord record);
    // Room for this many records, so that a reader filling the map moves none of them.
    void reserve(qsizetype records);
    // Gives back the room for records that reserve left unused.
    void squeeze() { records_.squeeze(); }
    qsizetype size() const { return records_.size(); }
    bool isEmpty() const { return records_.isEmpty(); }
    // The records in the order of first appearance.
    const VehicleRecord &at(qsizetype index) const { return records_[index]; }
    // VehicleRecord::prefetch of the record at index, when there is one.
    void prefetch(qsizetype index) const
    {
        if (index < records_.size())
            records_[index].prefetch();
    }
    const_iterator begin() const { return records_.cbegin(); }
    const_iterator end() const { return records_.cend(); }
    // Identifiers ascending by code point (the order of the list, the reports and the pages).
    QStringList sorted_ids() const;
    // The same order as indices for at(), after giving visit every record in the records'
    // own order (the processor is asked to load each a few records ahead). A caller that
    // reads much of every record does best to read the records in their own order (their
    // memory lies in that order) and only then arrange what it made in sorted order, as
    // the exports do; this does both in one pass over the records.
    QList<qsizetype> sorted_indices(const std::function<void(const VehicleRecord &)> &visit) const;

    friend bool operator==(const VehicleMap &a, const VehicleMap &b)
    {
        return a.records_ == b.records_;
    }

private:
    QList<VehicleRecord> records_;
    QHash<QString, qsizetype> index_;
};

// A handling file as read: the records and every line. A plain value: copying it is a
// full, independent copy.
struct HandlingDocument {
    VehicleMap cars;
    QStringList raw_lines; // each line with its "\n", the last one without when the file lacks it

    friend bool operator==(const HandlingDocument &, const HandlingDocument &) = default;
};
