#pragma once

// The reader, the writer and the save sequence under the names the editor, the tool and
// the exports have always called them by. Nothing lives here: each name hands on to the
// one function that does the work. The last header of the chain line_layout, document,
// reader, writer, read back, save sequence; no header of handling/ includes it.

#include "handling_document.h"
#include "handling_reader.h"
#include "handling_writer.h"
#include "outcome.h"
#include "save_sequence.h"

#include <QString>

class HandlingParser {
public:
    static ReadResult read(const QString &path, ReadDetail detail = ReadDetail::Records)
    {
        return handling_reader::read(path, detail);
    }
    static ReadResult read_bytes(const QByteArray &bytes, ReadDetail detail = ReadDetail::Records)
    {
        return handling_reader::read_bytes(bytes, detail);
    }
    static Outcome read_all(QIODevice &device, QByteArray *bytes, qint64 limit = MAX_INPUT_BYTES)
    {
        return handling_reader::read_all(device, bytes, limit);
    }
    static ReadResult read_vehicle(const QString &path, const QString &id)
    {
        return handling_reader::read_vehicle(path, id);
    }
    static HandlingDocument parse_file(const QString &path, ReadReport *report = nullptr)
    {
        return handling_reader::parse_file(path, report);
    }
    static Outcome save_file(const QString &path, const HandlingDocument &document)
    {
        return save_sequence::save_file(path, document);
    }
    static Outcome file_bytes(const HandlingDocument &document, QByteArray *bytes)
    {
        return save_sequence::file_bytes(document, bytes);
    }
    static Outcome write_text(const HandlingDocument &document, WrittenText *text)
    {
        return handling_writer::write_text(document, text);
    }
    static Outcome build_text(const HandlingDocument &document, QString *text)
    {
        return handling_writer::build_text(document, text);
    }
    static RecordLines record_lines(const HandlingDocument &document)
    {
        return handling_writer::record_lines(document);
    }
};
