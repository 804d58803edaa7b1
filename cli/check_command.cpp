#include "cli_support.h"
#include "command_table.h"
#include "commands.h"
#include "editor_fields.h"
#include "json_output.h"

#include "handling/handling_text.h"
#include "handling/merge.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace cli {
namespace {

using line_layout::LineKind;

constexpr int EXCERPT_LENGTH = 40;

// The first token of a line that has one.
QStringView first_token_of(const QString &raw)
{
    return handling_text::first_token(handling_text::strip(raw));
}

QString excerpt(const QString &raw)
{
    const QString text = handling_text::strip(raw).toString();
    if (text.size() <= EXCERPT_LENGTH)
        return text;
    return text.left(EXCERPT_LENGTH) + QStringLiteral("...");
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString line_list(const QList<int> &numbers)
{
    QStringList texts;
    for (int number : numbers)
        texts.append(QString::number(number));
    if (texts.size() <= 1)
        return texts.join(QString());
    const QString last = texts.takeLast();
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

JsonValue int_array(const QList<int> &numbers)
{
    JsonValue array = JsonValue::array();
    for (int number : numbers)
        array.append(number);
    return array;
}

JsonValue text_array(const QStringList &texts)
{
    JsonValue array = JsonValue::array();
    for (const QString &text : texts)
        array.append(text);
    return array;
}

// A field the check reads in every record, with its index among the record's known keys:
// looking each key up by its name, for every value of a file, took more time than
// judging the values.
struct KnownField {
    QString key;
    editor_fields::Kind kind;
    int known;
    bool in_editor;
};

std::optional<QAnyStringView> value_of(const VehicleRecord &record, const KnownField &field)
{
    return field.known >= 0 ? record.known_value(field.known) : record.value(field.key);
}

KnownField known_field(const QString &key, editor_fields::Kind kind)
{
    return {key, kind, VehicleRecord::known_key_index(key), editor_fields::is_editor_field(key)};
}

// The editor's fields in its order.
const QList<KnownField> &value_fields()
{
    static const QList<KnownField> fields = [] {
        QList<KnownField> list;
        for (const editor_fields::Field &field : editor_fields::fields())
            list.append(known_field(field.key, field.kind));
        return list;
    }();
    return fields;
}

// The members of the optional block in line order.
const QList<KnownField> &optional_fields()
{
    static const QList<KnownField> fields = [] {
        QList<KnownField> list;
        for (const QString &key : field_keys::optional_block())
            list.append(known_field(key, editor_fields::Kind::Text));
        return list;
    }();
    return fields;
}

struct Finding {
    int line = 0; // 1-based, 0 for the whole file
    QString text;
    JsonValue json;
};

class Checker {
public:
    // list_form_only: keep each value that changes only its form as a finding of its own
    // (for --strict and --json); otherwise they are only counted.
    Checker(const QString &path, const InputFile &input, bool strict, bool list_form_only)
        : path_(path), document_(input.document), lines_(input.report.lines),
          unread_lines_(input.report.unread_lines), strict_(strict),
          list_form_only_(list_form_only || strict)
    {}

    void run()
    {
        collect_vehicle_lines();
        report_stop();
        report_duplicates();
        for (qsizetype index = 0; index < document_.cars.size(); ++index) {
            // Each record's tokens lie in blocks of their own: asked for a few ahead.
            document_.cars.prefetch(index + 4);
            const VehicleRecord &record = document_.cars.at(index);
            const int line = record_line_[size_t(index)];
            report_optional_block(record, line);
            report_values(record, line);
        }
        if (document_.cars.isEmpty()) {
            add({0, QStringLiteral("no vehicle records: the editor finds no vehicle in this file"),
                 JsonValue::object().add(QStringLiteral("kind"), QStringLiteral("no_records"))});
        }
        // A merge left its conflict here: the reader keeps the last side's line of a
        // vehicle, so the game and the editor would settle it unseen.
        for (const qsizetype line : handling_merge::conflict_marker_lines(document_.raw_lines)) {
            add({int(line) + 1,
                 QStringLiteral("an unresolved merge conflict marker: keep one side's lines "
                                "and remove the markers"),
                 JsonValue::object()
                     .add(QStringLiteral("kind"), QStringLiteral("conflict_marker"))
                     .add(QStringLiteral("line"), int(line) + 1)});
        }
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const Finding &a, const Finding &b) { return a.line < b.line; });
    }

    int print_text() const
    {
        Output out;
        out.add(printable(summary_line()) + QLatin1Char('\n'));
        // FILE:LINE: message, which editors and grep-reading tools jump to.
        // The name as given, as grep gives it.
        const QString name =
            path_ == QLatin1String("-") ? QStringLiteral("(standard input)") : path_;
        for_each_finding(false, [&](const Finding &finding) {
            const QString where = finding.line > 0
                                      ? QStringLiteral("%1:%2: ").arg(name).arg(finding.line)
                                      : name + QStringLiteral(": ");
            out.add(printable(where + finding.text) + QLatin1Char('\n'));
        });
        if (form_only_count_ > 0 && !strict_) {
            out.add(QStringLiteral(
                        "%1 %2 another form of the same number (as \"850.0\" for 850) and would be "
                        "rewritten when that value is edited in the editor; --strict lists them\n")
                        .arg(form_only_count_)
                        .arg(form_only_count_ == 1 ? QStringLiteral("value is written in")
                                                   : QStringLiteral("values are written in")));
        }
        const qsizetype total = finding_count();
        if (total == 0)
            out.add(QStringLiteral("no findings\n"));
        else
            out.add(QStringLiteral("%1 finding%2\n").arg(total).arg(total == 1 ? QString() : QStringLiteral("s")));
        return status();
    }

    int print_json() const
    {
        JsonValue root = JsonValue::object();
        root.add(QStringLiteral("file"), path_);
        root.add(QStringLiteral("lines"), document_.raw_lines.size());
        root.add(QStringLiteral("vehicle_lines"), count(LineKind::Vehicle));
        root.add(QStringLiteral("records"), document_.cars.size());
        root.add(QStringLiteral("comment_lines"), count(LineKind::Comment));
        root.add(QStringLiteral("blank_lines"), count(LineKind::Blank));
        root.add(QStringLiteral("other_lines"),
                 count(LineKind::FewTokens) + count(LineKind::NoPair));
        root.add(QStringLiteral("stopped_at_line"),
                 stop_line_ > 0 ? JsonValue(stop_line_) : JsonValue());
        // The findings go out one by one in the place of this empty array, so that a file
        // of millions of findings needs no tree of them.
        root.add(QStringLiteral("findings"), JsonValue::array());
        JsonValue form_only = JsonValue::array();
        for (const Finding &finding : form_only_)
            form_only.append(finding.json);
        root.add(QStringLiteral("form_only"), std::move(form_only));
        root.add(QStringLiteral("finding_count"), finding_count());
        const QString text = root.to_text();
        const QString place = QStringLiteral("\n  \"findings\": []");
        const qsizetype at = text.indexOf(place);
        Output out;
        if (finding_count() == 0 || at < 0) {
            out.add(text);
            return status();
        }
        out.add(text.left(at) + QStringLiteral("\n  \"findings\": ["));
        bool first = true;
        for_each_finding(true, [&](const Finding &finding) {
            // An item of the array two levels down: every line of it indented by four.
            QString item = finding.json.to_text();
            item.chop(1);
            item.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
            out.add((first ? QStringLiteral("\n    ") : QStringLiteral(",\n    ")) + item);
            first = false;
        });
        out.add(QStringLiteral("\n  ]") + text.mid(at + place.size()));
        return status();
    }

private:
    int status() const { return finding_count() == 0 ? EXIT_OK : EXIT_FINDINGS; }

    // Every line that is not a vehicle line is a finding, made only when it is printed.
    qsizetype finding_count() const
    {
        return findings_.size() + count(LineKind::FewTokens) + count(LineKind::NoPair);
    }

    // Output gathered into large pieces: one write for every line of a long report would
    // cost more than the check.
    class Output {
    public:
        Output(const Output &) = delete;
        Output &operator=(const Output &) = delete;
        Output() = default;
        ~Output() { print(pending_); }
        void add(const QString &text)
        {
            pending_ += text;
            if (pending_.size() >= 1 << 20) {
                print(pending_);
                pending_.clear();
            }
        }

    private:
        QString pending_;
    };

    // The findings in line order: the other lines' as the lines are met, merged with the
    // findings kept (their number bounded by the document's records), a kept one after
    // an other line's of the same line, as it was found later.
    // json: whether the other lines' findings need their JSON.
    template <typename Visit>
    void for_each_finding(bool json, Visit visit) const
    {
        qsizetype kept = 0;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const LineKind kind = lines_[i].kind;
            if (kind != LineKind::FewTokens && kind != LineKind::NoPair)
                continue;
            while (kept < findings_.size() && findings_[kept].line < i + 1)
                visit(findings_[kept++]);
            visit(other_line(i, json));
        }
        while (kept < findings_.size())
            visit(findings_[kept++]);
    }

    int count(LineKind kind) const { return int(kind_counts_[size_t(kind)]); }

    static QString counted(qsizetype n, const char *what)
    {
        return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(what)).arg(n == 1 ? QString() : QStringLiteral("s"));
    }

    QString summary_line() const
    {
        const qsizetype other = count(LineKind::FewTokens) + count(LineKind::NoPair);
        QString text =
            QStringLiteral("%1: %2: %3 (%4), %5, %6, %7")
                .arg(shown(path_), counted(document_.raw_lines.size(), "line"),
                     counted(count(LineKind::Vehicle), "vehicle line"),
                     counted(document_.cars.size(), "vehicle record"),
                     counted(count(LineKind::Comment), "comment line"),
                     counted(count(LineKind::Blank), "blank line"), counted(other, "other line"));
        if (stop_line_ > 0)
            text += QStringLiteral("; the reading of vehicles stopped at line %1").arg(stop_line_);
        return text;
    }

    void add(Finding finding) { findings_.append(std::move(finding)); }

    // Counts the lines of each kind and finds the record of each vehicle line.
    void collect_vehicle_lines()
    {
        const qsizetype records = document_.cars.size();
        record_line_.assign(size_t(records), 0);
        line_count_.assign(size_t(records), 0);
        qsizetype next = 0;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const LineKind kind = lines_[i].kind;
            ++kind_counts_[size_t(kind)];
            if (kind != LineKind::Vehicle)
                continue;
            const qsizetype record = record_of_line(i, next);
            if (record < 0)
                continue;
            record_line_[size_t(record)] = int(i) + 1;
            if (++line_count_[size_t(record)] == 2)
                any_duplicate_ = true;
        }
    }

    // The index of the record a vehicle line's identifier names, or -1. The records lie in
    // the order of their first lines, so the one after the last first line met (next) is
    // nearly always the one: it is tried before a search. The identifier is made in a
    // buffer used again from line to line.
    qsizetype record_of_line(qsizetype i, qsizetype &next) const
    {
        const VehicleMap &cars = document_.cars;
        handling_text::line_identifier_into(document_.raw_lines[i], id_);
        const qsizetype index =
            next < cars.size() && cars.at(next).id == id_ ? next : cars.index_of(id_);
        if (index < 0)
            return -1;
        if (index == next)
            ++next;
        return index;
    }

    // The vehicle whose line Save writes in place of line i, as the writer decides it, or
    // nothing when the line keeps its text.
    QString replaced_by(qsizetype i) const
    {
        if (lines_[i].tokens == 0)
            return QString();
        if (!written_lines_)
            written_lines_ = HandlingParser::record_lines(document_);
        const qint32 record = written_lines_->record.value(i, -1);
        return record >= 0 ? document_.cars.at(record).id : QString();
    }

    // The finding of a line that is not a vehicle line; its JSON only when asked for.
    Finding other_line(qsizetype i, bool with_json) const
    {
        const line_layout::LineInfo &line = lines_[i];
        const QString raw = handling_text::decoded(document_.raw_lines[i]);
        const bool few = line.kind == LineKind::FewTokens;
        QString text =
            few ? QStringLiteral("not a vehicle line: %1 token%2, fewer than %3")
                      .arg(line.tokens)
                      .arg(line.tokens == 1 ? QString() : QStringLiteral("s"))
                      .arg(line_layout::MIN_TOKENS)
                : QStringLiteral(
                      "not a vehicle line: no drive-type pair (F, R or 4 followed by P, D or E) "
                      "starting at tokens %1 to %2")
                      .arg(line_layout::FIRST_ANCHOR)
                      .arg(line_layout::last_anchor_candidate(line.tokens));
        text += QStringLiteral(": ") + quoted(excerpt(raw));
        const QString replacement = replaced_by(i);
        if (!replacement.isEmpty())
            text += QStringLiteral("; Save writes the line of %1 in its place").arg(replacement);
        JsonValue json;
        if (with_json) {
            json = JsonValue::object();
            json.add(QStringLiteral("kind"), QStringLiteral("other_line"));
            json.add(QStringLiteral("line"), int(i) + 1);
            json.add(QStringLiteral("reason"), few ? QStringLiteral("fewer_than_20_tokens")
                                                   : QStringLiteral("no_drive_type_pair"));
            json.add(QStringLiteral("tokens"), line.tokens);
            json.add(QStringLiteral("text"), handling_text::strip(raw).toString());
            json.add(QStringLiteral("replaced_on_save_by"),
                     replacement.isEmpty() ? JsonValue() : JsonValue(replacement));
        }
        return {int(i) + 1, text, std::move(json)};
    }

    void report_stop()
    {
        const auto stop =
            std::find_if(lines_.begin(), lines_.end(),
                         [](const line_layout::LineInfo &l) { return l.kind == LineKind::Stop; });
        if (stop == lines_.end())
            return;
        const int index = int(stop - lines_.begin());
        stop_line_ = index + 1;
        QList<int> unread;
        for (const qsizetype i : unread_lines_)
            unread.append(int(i) + 1);
        JsonValue replaced = JsonValue::array();
        QStringList replaced_text;
        for (qsizetype i = index; i < lines_.size(); ++i) {
            if (i != index && lines_[i].kind != LineKind::Unread)
                continue;
            const QString id = replaced_by(i);
            if (!id.isEmpty()) {
                replaced.append(JsonValue::object()
                                    .add(QStringLiteral("line"), int(i) + 1)
                                    .add(QStringLiteral("id"), id));
                replaced_text.append(
                    QStringLiteral("the line of %1 in place of line %2").arg(id).arg(i + 1));
            }
        }
        JsonValue json = JsonValue::object();
        json.add(QStringLiteral("kind"), QStringLiteral("stop"));
        json.add(QStringLiteral("line"), stop_line_);
        const QString stop_text = handling_text::decoded(document_.raw_lines[index]);
        const QStringView first_token = first_token_of(stop_text);
        json.add(QStringLiteral("id"), handling_text::line_identifier(document_.raw_lines[index]));
        json.add(QStringLiteral("anchor"), stop->anchor);
        json.add(QStringLiteral("tokens"), stop->tokens);
        json.add(QStringLiteral("unread_vehicle_lines"), int_array(unread));
        json.add(QStringLiteral("replaced_on_save"), std::move(replaced));
        QString text =
            QStringLiteral(
                "%1: a vehicle line without a steering lock value (its drive type is token %2, "
                "so the steering lock would be token %3, but the line has %4 tokens): the "
                "reader makes no vehicle from this line or any later one")
                .arg(first_token)
                .arg(stop->anchor)
                .arg(line_layout::position_of(field_keys::steeringLock, stop->anchor))
                .arg(stop->tokens);
        if (unread.isEmpty())
            text += QStringLiteral("; no later vehicle line was lost");
        else if (unread.size() == 1)
            text +=
                QStringLiteral("; 1 later vehicle line was not read (line %1)").arg(unread.front());
        else if (unread.size() <= 10)
            text += QStringLiteral("; %1 later vehicle lines were not read (lines %2)")
                        .arg(unread.size())
                        .arg(line_list(unread));
        else
            text += QStringLiteral("; %1 later vehicle lines were not read").arg(unread.size());
        if (!replaced_text.isEmpty())
            text += QStringLiteral("; Save writes ") + replaced_text.join(QStringLiteral(", "));
        add({stop_line_, text, std::move(json)});
    }

    void report_duplicates()
    {
        if (!any_duplicate_)
            return;
        const VehicleMap &cars = document_.cars;
        std::vector<QList<int>> lines_of(size_t(cars.size())); // of each record met twice
        qsizetype next = 0;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            if (lines_[i].kind != LineKind::Vehicle)
                continue;
            const qsizetype record = record_of_line(i, next);
            if (record >= 0 && line_count_[size_t(record)] >= 2)
                lines_of[size_t(record)].append(int(i) + 1);
        }
        // The records' order is the order in which their identifiers first appear.
        for (qsizetype index = 0; index < cars.size(); ++index) {
            const QList<int> &numbers = lines_of[size_t(index)];
            if (numbers.size() < 2)
                continue;
            const QString &id = cars.at(index).id;
            JsonValue json = JsonValue::object();
            json.add(QStringLiteral("kind"), QStringLiteral("duplicate"));
            json.add(QStringLiteral("line"), numbers.back());
            json.add(QStringLiteral("id"), id);
            json.add(QStringLiteral("lines"), int_array(numbers));
            const QString text =
                QStringLiteral("%1 is on lines %2: the record comes from line %3, and Save "
                               "rewrites that line alone")
                    .arg(id, line_list(numbers))
                    .arg(numbers.back());
            add({numbers.back(), text, std::move(json)});
        }
    }

    // The editor shows the fields of members a record lacks without a value and takes
    // no edit of them, so the short line keeps its values and stays saveable.
    void report_optional_block(const VehicleRecord &record, int line)
    {
        const QList<KnownField> &fields = optional_fields();
        if (std::all_of(fields.begin(), fields.end(),
                        [&](const KnownField &field) { return value_of(record, field); }))
            return;
        const QList<QString> &block = field_keys::optional_block();
        QStringList missing;
        QStringList disabled;
        for (const KnownField &field : fields) {
            if (!value_of(record, field)) {
                missing.append(field.key);
                if (field.in_editor)
                    disabled.append(field.key);
            }
        }

        const qsizetype present = block.size() - missing.size();
        const QString last = present == 0 ? field_keys::steeringLock : block[present - 1];
        JsonValue json = JsonValue::object();
        json.add(QStringLiteral("kind"), QStringLiteral("short_optional_block"));
        json.add(QStringLiteral("line"), line);
        json.add(QStringLiteral("id"), record.id);
        json.add(QStringLiteral("last_field"), last);
        json.add(QStringLiteral("missing"), text_array(missing));
        json.add(QStringLiteral("after_edit"), QStringLiteral("fields_disabled"));
        json.add(QStringLiteral("unsaved_fields"), text_array(disabled));
        const QString text =
            QStringLiteral("%1: the line ends after %2, without %3: the editor shows %4 without "
                           "a value and takes no edit of them")
                .arg(record.id, last, range_text(missing), range_text(disabled));
        add({line, text, std::move(json)});
    }

    static QString range_text(const QStringList &keys)
    {
        if (keys.size() == 1)
            return keys.front();
        return keys.front() + QStringLiteral(" to ") + keys.back();
    }

    void report_values(const VehicleRecord &record, int line)
    {
        for (const KnownField &field : value_fields()) {
            const std::optional<QAnyStringView> found = value_of(record, field);
            if (!found)
                continue; // reported with the optional block
            // Most values pass unchanged: they are looked at in place, in the document's
            // line, and copied, with the editor's text made, only for a finding.
            const editor_fields::Change change = handling_text::with_utf16(
                *found, [&](QStringView text) { return field_rules::change_on_edit(field.kind, text); });
            if (change == editor_fields::Change::None)
                continue;
            // A file may hold one of these in every other value: a plain count, unless
            // they are to be listed, keeps the check as quick as the reading.
            if (change == editor_fields::Change::FormOnly) {
                ++form_only_count_;
                if (!list_form_only_)
                    continue;
            }
            const QString stored = found->toString();
            const editor_fields::Rewrite rewrite = editor_fields::rewrite(field.kind, stored);
            JsonValue json = JsonValue::object();
            json.add(QStringLiteral("kind"), QStringLiteral("value"));
            json.add(QStringLiteral("line"), line);
            json.add(QStringLiteral("id"), record.id);
            json.add(QStringLiteral("field"), field.key);
            json.add(QStringLiteral("text"), stored);
            json.add(QStringLiteral("change"), editor_fields::change_name(rewrite.change));
            json.add(QStringLiteral("editor_text"), rewrite.text);
            const QString text =
                QStringLiteral("%1 %2 %3: %4; editing this value in the editor writes %5")
                    .arg(record.id, field.key, quoted(stored),
                         editor_fields::change_phrase(rewrite.change), quoted(rewrite.text));
            Finding finding{line, text, std::move(json)};
            if (rewrite.change == editor_fields::Change::FormOnly) {
                if (!strict_) {
                    form_only_.append(std::move(finding));
                    continue;
                }
                form_only_.append(finding);
            }
            add(std::move(finding));
        }
    }

    QString path_;
    const HandlingDocument &document_;
    const QList<line_layout::LineInfo> &lines_; // what the reader read each line as
    const QList<qsizetype> &unread_lines_;      // the vehicle lines after the stop (0-based)
    bool strict_;
    bool list_form_only_;
    qsizetype form_only_count_ = 0;
    std::array<qsizetype, size_t(LineKind::Unread) + 1> kind_counts_{};
    std::vector<int> record_line_; // per record: the line it comes from (1-based)
    std::vector<int> line_count_;  // per record: its vehicle lines
    bool any_duplicate_ = false;
    mutable std::optional<RecordLines> written_lines_; // which line Save rewrites, once asked
    mutable QString id_;                               // record_of_line's buffer
    int stop_line_ = 0;
    QList<Finding> findings_;
    QList<Finding> form_only_;
};

} // namespace

QString check_help()
{
    return QStringLiteral(
               "Usage: handling-tool check [--json] [--strict] INPUT...\n"
               "\n"
               "Reports what the editor's reader makes of each handling file: the number of "
               "lines,\n"
               "vehicle lines, vehicle records, comment and blank lines, and, line by line as\n"
               "INPUT:LINE: MESSAGE (as compilers write it, for editors to jump to):\n"
               "  - lines that are neither comments nor vehicle lines, and why (fewer than 20\n"
               "    tokens, or no drive-type pair F/R/4 then P/D/E starting at tokens 10 to 24);\n"
               "  - the vehicle line without a steering lock value that ends the reading of\n"
               "    vehicles, and how many later vehicle lines were lost because of it;\n"
               "  - identifiers met more than once, and which line wins;\n"
               "  - vehicle lines whose optional block (suspForce to monetaryValue) ends early,\n"
               "    and which fields the editor therefore shows without a value;\n"
               "  - values that the editor shows differently or rewrites when they are edited: "
               "not\n"
               "    a number, a decimal comma, more than two decimals, a fraction in an integer\n"
               "    field, out of the range -9999999 to 9999999.\n"
               "Values that only change their form (\"850.0\" becomes \"850\") are counted; with\n"
               "--strict they are listed and count as findings.\n"
               "\n"
               "Options:\n"
               "  --json     the same facts as JSON\n"
               "  --strict   also report values that change only their form\n"
               "  --help     this text\n"
               "\n"
               "INPUT \"-\" reads the file from standard input. With several files, each report\n"
               "follows the one before (with --json, one object per file, one after another); a\n"
               "file that cannot be read is said on standard error, and the others are checked.\n"
               "\n") +
           command_table::statuses_paragraph(QStringLiteral("check"));
}

const CommandForm &check_form()
{
    static const CommandForm form{
        QStringLiteral("check"),           JsonFlag | StrictFlag, &check_help, 1, -1,
        QStringLiteral("one file or more")};
    return form;
}

int run_check(const Options &options)
{
    if (options.positional.count(QStringLiteral("-")) > 1)
        return fail(QStringLiteral("Standard input holds one file, so \"-\" can be given once."));
    // The worst status of the files: an error over findings over none.
    int worst = EXIT_OK;
    for (const QString &path : options.positional) {
        const InputFile *const input = read_input(path, ReadDetail::Lines);
        if (!input) {
            worst = EXIT_TROUBLE;
            continue;
        }
        // Its tables of every line are kept to the end, as the document is, not freed one
        // by one.
        Checker &checker = keep_to_exit(Checker(path, *input, options.strict, options.json));
        checker.run();
        const int status = options.json ? checker.print_json() : checker.print_text();
        if (worst != EXIT_TROUBLE)
            worst = std::max(worst, status);
    }
    return worst;
}

} // namespace cli
