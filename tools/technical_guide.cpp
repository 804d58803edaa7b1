/*
 * Shows one read-only page of formatted help text in a dialog. The constructor asks guide_text for
 * the HTML of the given language code, and that function looks it up in a table private to this
 * source, falling back to the English entry. The table is built on the first lookup and shared by
 * later ones.
 */
#include "tools/technical_guide.h"

#include <QHash>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Each language's guide; the Russian and Japanese ones explain the first two values only.
const QHash<QString, QString> &guide_texts()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("en"),
         QStringLiteral(
             "<b>Parameter Guide:</b><br><br><b>Mass:</b> Weight in Kg. Affects collisions.<br>"
             "<b>Max Velocity:</b> Theoretical limit.<br><b>Acceleration:</b> Power multiplier.")},
        {QStringLiteral("es"),
         QStringLiteral(
             "<b>Guía de Parámetros:</b><br><br><b>Masa:</b> Peso en Kg. Afecta colisiones.<br>"
             "<b>Velocidad Máx:</b> Límite teórico.<br><b>Aceleración:</b> Multiplicador de "
             "potencia.")},
        {QStringLiteral("ru"),
         QStringLiteral("<b>Техническое руководство:</b><br><br><b>Масса:</b> Вес в кг. Влияет на "
                        "столкновения.<br>"
                        "<b>Макс. скорость:</b> Теоретический предел.")},
        {QStringLiteral("jp"),
         QStringLiteral("<b>テクニカルガイド:</b><br><br><b>重量:</b> Kg単位。衝突に影響。<br>"
                        "<b>最高速度:</b> 理論上の限界。")},
    };
    return table;
}

} // namespace

QString TechnicalGuide::guide_text(const QString &lang)
{
    const QHash<QString, QString> &table = guide_texts();
    const auto it = table.constFind(lang);
    // A known code yields its own entry; "fr", say, ends at cend() and takes the "en" text. The
    // "en" row must stay, since value() returns an empty string for a missing key.
    return it != table.cend() ? *it : table.value(QStringLiteral("en"));
}

TechnicalGuide::TechnicalGuide(const QString &lang, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Handling Technical Guide"));
    setMinimumSize(600, 500);

    auto *layout = new QVBoxLayout(this);
    text = new QTextEdit(this);
    text->setReadOnly(true);
    text->setHtml(guide_text(lang));
    // Reads the title back, so setWindowTitle has to come first.
    text->setAccessibleName(windowTitle());
    layout->addWidget(text);
}
