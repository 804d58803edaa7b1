#pragma once

#include "file_platform.h"

#include <QByteArray>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <functional>

// Bytes made piece by piece, with appends that only copy: the writer and the exports make
// megabytes of small pieces, and a QByteArray append per piece checked and grew far more
// often than it copied.
//
// A sink given a drain streams: whenever its buffer of about chunk bytes is full, the
// bytes go to the drain and the buffer is used again, so it never holds much more than
// chunk bytes and the largest single piece.
class ByteSink {
public:
    using Drain = std::function<bool(const char *data, qsizetype size)>;

    // From now on, bytes go to drain as described above. A drain that returns false has
    // failed: the bytes made after it are dropped, and flush() says so.
    void drain_to(Drain drain, qsizetype chunk)
    {
        drain_ = std::move(drain);
        chunk_ = std::max<qsizetype>(chunk, 1);
        flush();
    }
    // Hands what has gathered to the drain; false once a drain failed.
    bool flush()
    {
        if (drain_ && size() > 0) {
            if (drained_ok_)
                drained_ok_ = drain_(bytes_.constData(), size());
            at_ = bytes_.data();
        }
        return drained_ok_;
    }
    // Room that a whole text would take, asked for ahead of many small pieces; a
    // streaming sink needs none of it.
    void expect(qsizetype size)
    {
        if (!drain_)
            reserve(size);
    }

    void reserve(qsizetype size)
    {
        if (end_ - at_ < size)
            grow(size);
    }
    void put(char c)
    {
        reserve(1);
        *at_++ = c;
    }
    void put(const char *text, qsizetype size)
    {
        if (size <= 0)
            return;
        reserve(size);
        std::memcpy(at_, text, std::size_t(size));
        at_ += size;
    }
    template <std::size_t N>
    void put(const char (&text)[N])
    {
        put(text, qsizetype(N - 1));
    }
    // Only after reserve() has made room.
    void put_unchecked(char c) { *at_++ = c; }
    // Room for size bytes, written by the caller through the pointer, which then hands
    // back where it stopped: for pieces too small to copy one call at a time.
    char *claim(qsizetype size)
    {
        reserve(size);
        return at_;
    }
    void commit(char *end) { at_ = end; }
    // Text in UTF-8.
    void put_text(QStringView text)
    {
        reserve(text.size());
        char *start = at_;
        for (const QChar ch : text) {
            if (ch.unicode() >= 0x80) {
                at_ = start;
                const QByteArray utf8 = text.toUtf8();
                put(utf8.constData(), utf8.size());
                return;
            }
            *at_++ = char(ch.unicode());
        }
    }

    // Empties the sink and keeps its buffer, for the next piece of a text made one piece
    // at a time (without a drain): the piece is written into pages already mapped.
    void clear() { at_ = bytes_.isEmpty() ? nullptr : bytes_.data(); }
    const char *data() const { return bytes_.constData(); }

    QByteArray take()
    {
        bytes_.resize(size());
        at_ = end_ = nullptr;
        return std::move(bytes_);
    }

    qsizetype size() const { return at_ ? at_ - bytes_.constData() : 0; }

private:
    void grow(qsizetype size)
    {
        if (drain_) {
            flush();
            if (bytes_.size() < size || bytes_.size() < chunk_)
                bytes_.resize(std::max(size, chunk_));
            at_ = bytes_.data();
            end_ = bytes_.data() + bytes_.size();
            return;
        }
        const qsizetype used = this->size();
        bytes_.resize(std::max(used + size, 2 * bytes_.size() + 4096));
        // The bytes are written once from one end to the other: a text of many
        // megabytes took a page fault every 4 KB, a third of the writer's time.
        file_platform::prefer_large_pages(bytes_.data() + used, bytes_.size() - used);
        at_ = bytes_.data() + used;
        end_ = bytes_.data() + bytes_.size();
    }

    QByteArray bytes_;
    char *at_ = nullptr;
    char *end_ = nullptr;
    Drain drain_;
    qsizetype chunk_ = 0;
    bool drained_ok_ = true;
};
