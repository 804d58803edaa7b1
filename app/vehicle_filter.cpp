#include "app/handling_editor.h"

#include "handling/handling_text.h"
#include "handling/vehicle_categories.h"

#include <QHash>
#include <QLineEdit>
#include <QSet>

#include <algorithm>

namespace {

// Membership sets, built once: the filter runs on every keystroke.
const QSet<QString> &member_set(const QString &key)
{
    static const QHash<QString, QSet<QString>> sets = [] {
        QHash<QString, QSet<QString>> built;
        for (const auto &[category, members] : VEHICLE_CATEGORIES())
            built.insert(category, QSet<QString>(members.cbegin(), members.cend()));
        return built;
    }();
    static const QSet<QString> none;
    const auto found = sets.constFind(key);
    return found == sets.cend() ? none : *found;
}

} // namespace

void HandlingEditor::mirror_list()
{
    const QStringList &ids = vehicle_list->vehicles()->ids();
    const int count = int(ids.size());
    // Written straight into the text: an ASCII identifier (nearly every one) is
    // upper-cased on the way, any other goes through the full case mapping.
    qsizetype total = 0;
    for (const QString &id : ids)
        total += id.size();
    list_text_.resize(total);
    list_ends_.clear();
    list_ends_.reserve(count);
    qsizetype at = 0;
    for (const QString &id : ids) {
        const bool ascii =
            std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c.unicode() < 0x80; });
        const QString mapped = ascii ? QString() : handling_text::upper_case(id);
        const QStringView upper = ascii ? QStringView(id) : QStringView(mapped);
        if (at + upper.size() > list_text_.size())
            list_text_.resize(at + upper.size() + (total - at));
        QChar *to = list_text_.data() + at;
        for (const QChar c : upper)
            *to++ =
                ascii && c >= u'a' && c <= u'z' ? QChar(char16_t(c.unicode() - (u'a' - u'A'))) : c;
        at += upper.size();
        list_ends_.append(at);
    }
    list_text_.resize(at);
}

void HandlingEditor::set_filter(const QString &key)
{
    current_filter = key;
    apply_combined_filter();
}

void HandlingEditor::apply_combined_filter()
{
    const QString needle = search_edit->text().toUpper();
    const bool any_category = current_filter == QLatin1String("all");
    const QSet<QString> &members = member_set(current_filter);

    const int count = vehicle_list->count();
    // The filter's text is made anew once the rows changed.
    if (list_ends_.size() != count)
        mirror_list();
    list_hidden_.resize(std::size_t(count));
    QString probe; // the identifier for the category's set, in one reused buffer
    for (int row = 0; row < count; ++row) {
        const qsizetype start = row == 0 ? 0 : list_ends_[row - 1];
        const QStringView identifier =
            QStringView(list_text_).sliced(start, list_ends_[row] - start);
        bool show = needle.isEmpty() || identifier.contains(needle);
        if (show && !any_category) {
            probe.resize(identifier.size());
            std::copy(identifier.begin(), identifier.end(), probe.begin());
            show = members.contains(probe);
        }
        list_hidden_[std::size_t(row)] = !show;
    }
    // The list changes once for the whole pass, and only when a row's state changed.
    vehicle_list->vehicles()->set_hidden(list_hidden_);
    drop_hidden_selection();
}
