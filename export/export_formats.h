#pragma once

#include "handling/handling_document.h"
#include "handling/outcome.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// The export formats, one row each: the editor's Export As menu and its export_as,
// handling-tool's export command, its help and completion (and through them the manual
// page's check) all read this list. A new format is its writer and one row here.
namespace export_formats {

// Writes the whole document to the file at path, or fails with a description.
using Writer = Outcome (*)(const HandlingDocument &document, const QString &path);
// The bytes the writer's file gets, or a failure.
using Bytes = Outcome (*)(const HandlingDocument &document, QByteArray *bytes);

struct Format {
    QString name;   // the tool's word for it, lower case: "cfg"
    QString label;  // the menu entry's text and the name export_as takes: "CFG"
    QString suffix; // of the file, without the dot: "cfg"
    // nullptr for a format drawn with Qt Gui, which this library does not link: the
    // program that links it gives its writer with provide_writer.
    Writer write;
    // The file's bytes for standard output; nullptr when the format needs a file.
    Bytes bytes;
    QString what; // what bytes makes, for a failure to make it: "the handling file"
    // Its place in the editor's Export As menu, from 1; 0: offered by the tool only.
    int menu_place;
    // What handling-tool export --help says of it; a line break starts a further line.
    QString help;
};

// Every format, in the order of the tool's help and completion.
const QList<Format> &all();
// The format of that name (lower case), or nullptr.
const Format *named(QStringView name);
// The format the menu entry with that text stands for, or nullptr.
const Format *labelled(QStringView label);
// The formats of the editor's Export As menu, in its order.
QList<const Format *> menu();

// The file dialog's only filter for a format's label and suffix: "PDF Files (*.pdf)".
QString dialog_filter(QStringView label, QStringView suffix);

// Gives the writer of a format whose row has none (see Format::write).
void provide_writer(QStringView name, Writer write);
// Writes the document with the format's writer; a failure when it has none.
Outcome write(const Format &format, const HandlingDocument &document, const QString &path);

} // namespace export_formats
