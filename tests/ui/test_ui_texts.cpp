// The UI text table: completeness, the fixed rows, the three lookup forms, and whether
// the Cyrillic and Japanese texts can be drawn with the fonts of this machine.

#include "ui/translations.h"

#include <QApplication>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QtTest>

using texts::TRANSLATIONS;

// Qt Test runs the private slots as test functions in the order of declaration, and a slot ending
// in _data supplies the rows for the slot of the same name without that ending. A failed QCOMPARE
// or QVERIFY leaves the current slot at once, so the checks after it do not run, while the other
// slots still do.
class TestUiTexts : public QObject {
    Q_OBJECT
private slots:
    void every_language_has_every_key_in_order();
    void english_texts();
    void given_translations_data();
    void given_translations();
    void telling_rows();
    void every_row_is_translated();
    void lookup_forms();
    void scripts_render_with_installed_fonts_data();
    void scripts_render_with_installed_fonts();
};

namespace {

// Key and English text, in table order.
const QList<std::pair<QString, QString>> ENGLISH = {
    {"title", "Velmoria Handling Editor"},
    {"menu_file", "File"},
    {"menu_filters", "Filters"},
    {"menu_tools", "Tools"},
    {"menu_help", "Help"},
    {"menu_settings", "Settings"},
    {"action_load", "Load File"},
    {"action_save", "Save"},
    {"action_export", "Export As..."},
    {"action_exit", "Exit"},
    {"action_path", "Game Path"},
    {"action_reset", "Restore Default"},
    {"action_open_settings", "Open Settings..."},
    {"tool_calc", "Interactive Calculator"},
    {"tool_comp", "Visual Comparator"},
    {"guide", "Technical Guide"},
    {"about", "About"},
    {"search", "Search vehicle..."},
    {"status_ready", "System Ready"},
    {"status_saved", "Saved successfully"},
    {"status_modified", "Modified"},
    {"cat_engine", "Engine & Transmission"},
    {"cat_brakes", "Brakes & Control"},
    {"cat_traction", "Tire Grip"},
    {"cat_susp", "Suspension System"},
    {"cat_misc", "Dimensions & Value"},
    {"settings_title", "Settings"},
    {"settings_lang", "Language"},
    {"settings_themes", "Themes"},
    {"settings_search", "Search theme..."},
    {"settings_btn_apply", "Apply Theme"},
    {"settings_btn_ok", "Save & Close"},
    {"filter_all", "All"},
    {"filter_sports", "Sports"},
    {"filter_offroad", "Off-Road"},
    {"filter_lowrider", "Lowrider"},
    {"filter_bikes", "Bikes"},
    {"filter_boats", "Boats"},
    {"filter_air", "Air"},
    {"mass", "Mass (Kg)"},
    {"turnMass", "Turn Inertia"},
    {"dragMult", "Air Friction"},
    {"percentSubmerged", "Floatability"},
    {"tractionMult", "Grip Mult"},
    {"tractionLoss", "Drift"},
    {"tractionBias", "Grip Bias"},
    {"numGears", "Gears"},
    {"maxVelocity", "Max Velocity"},
    {"engineAccel", "Acceleration"},
    {"engineInertia", "Engine Inertia"},
    {"driveType", "Drive Type"},
    {"engineType", "Engine Type"},
    {"brakeDecel", "Brake Force"},
    {"brakeBias", "Brake Bias"},
    {"abs", "ABS"},
    {"steeringLock", "Steering Lock"},
    {"suspForce", "Force"},
    {"suspDamp", "Damping"},
    {"suspUpper", "Upper Limit"},
    {"suspLower", "Lower Limit"},
    {"suspBias", "Bias"},
    {"suspAntiDive", "Anti-Dive"},
    {"seatOffset", "Seat Offset"},
    {"collisionMult", "Fragility"},
    {"monetaryValue", "Value"},
    {"calc_result", "Performance Prediction"},
    {"calc_mass", "Mass"},
    {"calc_accel", "Accel"},
    {"calc_top", "Top Speed"},
    {"comp_compare", "COMPARE"},
    {"comp_vs", "VS"},
    {"comp_param", "Parameter"},
    {"comp_winner", "BEST"},
    {"file_unsaved_title", "Unsaved changes"},
    {"file_save_before_close", "Save changes to %1 before closing?"},
    {"file_save_before_load", "Save changes to %1 before loading another file?"},
    {"file_save_before_game_path", "Save changes to %1 before choosing the game folder?"},
    {"file_changed_title", "File changed"},
    {"file_changed_text", "%1 was changed by another program since it was opened."},
    {"file_merge", "Merge"},
    {"file_overwrite", "Overwrite"},
    {"file_cancel", "Cancel"},
    {"file_merge_conflicts", "Nothing was saved: your edits and the other program's change "
                             "differ here:"},
    {"file_merge_taken", "Taken from the other program's change:"},
    {"file_export_onto_target", "%1 is the file that Save writes, or its backup; an export "
                                "there would replace it. Choose another file."},
    {"status_reloaded", "Reloaded: %1 was changed by another program"},
    {"menu_edit", "Edit"},
    {"action_undo", "Undo"},
    {"action_redo", "Redo"},
    {"status_unsaved", "Unsaved vehicles: %1"},
    {"mark_changed", "changed"},
    {"a11y_vehicles", "Vehicles"},
    {"action_recent", "Recent Files"},
    {"recent_none", "(none)"},
    {"recent_clear", "Clear List"},
    {"recent_missing", "%1 no longer exists; it was removed from Recent Files."},
    {"action_find", "Find Vehicle"},
    {"file_load_caption", "Load"},
    {"file_filter", "Handling (*.cfg *.txt)"},
    {"file_game_path_caption", "Select Velmoria Folder"},
    {"file_error_title", "Error"},
    {"file_not_found", "File not found:"},
    {"file_unreadable", "Could not read the file:"},
    {"file_empty_or_corrupt", "File is empty or corrupt."},
    {"file_none_loaded", "No file loaded."},
    {"file_save_failed", "Save failed:"},
    {"file_merge_unusable", "Save failed: the file on disk cannot be merged."},
    {"file_saved_title", "OK"},
    {"file_saved_text", "Saved successfully."},
    {"status_loaded", "Loaded: %1"},
    {"file_read_in_part_title", "File read in part"},
    {"file_read_in_part_text", "Reading stopped at line %1: that vehicle line ends before its "
                               "steering lock. %2 later lines were not read as vehicles."},
    {"file_conflict_title", "Unresolved merge conflict"},
    {"file_conflict_text",
     "Line %1 holds a merge conflict marker (%2 in all). Each vehicle between the markers shows "
     "the values of its last line; resolve the conflict before you save."},
    {"merge_added", "%1: added"},
    {"merge_removed", "%1: removed"},
    {"merge_token", "token %1"},
    {"field_no_value", "This vehicle's line has no such value."},
};

// Shortens the checks on fixed rows by converting both names and passing them to texts::strict.
// The names are read as Latin-1, one character per byte, so language codes and keys written here
// should stay plain ASCII.
QString text(const char *lang, const char *key)
{
    return texts::strict(QString::fromLatin1(lang), QString::fromLatin1(key));
}

} // namespace

// Pins the language codes and the key order against ENGLISH first, then checks each language's own
// map as a set, because only texts::keys() is held to an order here.
void TestUiTexts::every_language_has_every_key_in_order()
{
    // List equality goes position by position, so swapping two codes fails as surely as dropping
    // one.
    QCOMPARE(texts::language_codes(), (QStringList{"en", "es", "ru", "jp"}));
    // The loop below walks language_codes() only. This count catches a language that was put into
    // the table but not into that list.
    QCOMPARE(TRANSLATIONS.size(), 4);

    // The expected keys come from ENGLISH, so one list serves both the key order here and the
    // texts in english_texts().
    QStringList expected_keys;
    for (const auto &[key, english] : ENGLISH)
        expected_keys.append(key);
    // Counts the test's own list before it is used as the measure. Adding or removing a row means
    // changing ENGLISH, this number and the per-language size below together.
    QCOMPARE(expected_keys.size(), 118);
    QCOMPARE(texts::keys(), expected_keys);

    const QSet<QString> key_set(expected_keys.cbegin(), expected_keys.cend());
    for (const QString &lang : texts::language_codes()) {
        // Checked before the subscript, so a missing language is reported by its code and not as a
        // map of the wrong size.
        QVERIFY2(TRANSLATIONS.contains(lang), qPrintable(lang));
        const texts::TextMap &language = TRANSLATIONS[lang];
        QCOMPARE(language.size(), 118);
        const auto language_keys = language.keys();
        // Turning the keys into a set drops order and duplicates; the size check just above covers
        // what the set cannot show.
        QCOMPARE(QSet<QString>(language_keys.cbegin(), language_keys.cend()), key_set);
        // A key can be present with an empty text, which the set comparison would accept. The
        // message names language and key, such as "ru menu_file".
        for (const QString &key : expected_keys)
            QVERIFY2(!language.value(key).isEmpty(), qPrintable(lang + ' ' + key));
    }
}

void TestUiTexts::english_texts()
{
    // Stops at the first difference, so several wrong rows come to light one run at a time.
    for (const auto &[key, english] : ENGLISH)
        QCOMPARE(texts::strict("en", key), english);
}

// Each row becomes one run of given_translations() and carries its key as the row name, so a
// failure report tells which key is wrong.
void TestUiTexts::given_translations_data()
{
    // The column names and types must match the QFETCH variables in given_translations(), since Qt
    // finds the values by name at run time and not at compile time.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("es");
    QTest::addColumn<QString>("ru");
    QTest::addColumn<QString>("jp");

    // The texts are passed as UTF-16 literals, so Cyrillic and Japanese reach QString without
    // passing through a narrow character encoding.
    const auto row = [](const char *key, const char16_t *es, const char16_t *ru,
                        const char16_t *jp) {
        // Values are streamed in the order in which the columns were added. Swapping two languages
        // here would still compile, as all four columns are strings.
        QTest::newRow(key) << QString::fromLatin1(key) << QString::fromUtf16(es)
                           << QString::fromUtf16(ru) << QString::fromUtf16(jp);
    };
    row("title", u"Velmoria Handling Editor", u"Velmoria Handling Editor",
        u"Velmoria ハンドリングエディタ");
    row("menu_settings", u"Configuracion", u"Настройки", u"設定");
    row("settings_title", u"Configuracion", u"Настройки", u"設定");
    row("action_export", u"Exportar Como...", u"Экспортировать как...", u"名前を付けて保存...");
    row("action_reset", u"Restaurar Default", u"Сбросить настройки", u"デフォルトに戻す");
    row("tool_calc", u"Calculadora Interactiva", u"Интерактивный калькулятор", u"高度な計算機");
    row("about", u"Acerca de...", u"О программе", u"バージョン情報");
    row("settings_btn_ok", u"Guardar y Cerrar", u"Сохранить", u"保存して閉じる");
    row("filter_lowrider", u"Lowrider", u"Лоурайдер", u"ローライダー");
    row("cat_traction", u"Agarre", u"Сцепление шин", u"タイヤのグリップ");
    row("mass", u"Peso (Kg)", u"Масса (кг)", u"重量");
    row("tractionMult", u"Agarre", u"Множитель сцепления", u"グリップ倍率");
    row("engineAccel", u"Aceleracion", u"Ускорение двигателя", u"エンジン加速");
    row("engineType", u"Combustible", u"Тип двигателя", u"燃料タイプ");
    row("abs", u"ABS", u"АБС", u"ABS");
    row("calc_top", u"Vel. Max", u"Макс. скорость", u"最高速度");
    row("comp_vs", u"VS", u"VS", u"VS");
    // Texts chosen for our own rows that other windows and tests rely on.
    row("status_modified", u"Modificado", u"Изменено", u"変更あり");
    row("settings_lang", u"Idioma", u"Язык", u"言語");
    row("settings_themes", u"Temas", u"Темы", u"テーマ");
    row("settings_search", u"Buscar tema...", u"Поиск темы...", u"テーマを検索...");
    row("settings_btn_apply", u"Aplicar Tema", u"Применить тему", u"テーマを適用");
    row("guide", u"Guia Tecnica", u"Техническое руководство", u"技術ガイド");
    row("filter_air", u"Aereos", u"Авиация", u"航空機");
}

// Runs once per row of the data slot. Within a row es is compared first, then ru and jp, so a
// wrong Spanish text hides the other two until it is put right.
void TestUiTexts::given_translations()
{
    QFETCH(QString, key);
    QFETCH(QString, es);
    QFETCH(QString, ru);
    QFETCH(QString, jp);
    QCOMPARE(texts::strict("es", key), es);
    QCOMPARE(texts::strict("ru", key), ru);
    QCOMPARE(texts::strict("jp", key), jp);
}

// Checks how rows relate to each other across keys and languages, where given_translations()
// compares single rows with fixed texts.
void TestUiTexts::telling_rows()
{
    // Only jp has a title of its own.
    QCOMPARE(text("es", "title"), text("en", "title"));
    QCOMPARE(text("ru", "title"), text("en", "title"));
    QVERIFY(text("jp", "title") != text("en", "title"));

    // comp_vs is the one key with the same text in all four languages.
    QStringList same_everywhere;
    // Collects every match before comparing, so a failure can show an extra key as well as a
    // missing one. "abs" is not collected: es and jp have the Latin "ABS", but ru writes it in
    // Cyrillic letters.
    for (const QString &key : texts::keys()) {
        const QString en = texts::strict("en", key);
        if (texts::strict("es", key) == en && texts::strict("ru", key) == en &&
            texts::strict("jp", key) == en)
            same_everywhere.append(key);
    }
    QCOMPARE(same_everywhere, QStringList{"comp_vs"});

    // Only the Japanese mass label has no unit.
    for (const char *lang : {"en", "es", "ru"})
        QVERIFY2(text(lang, "mass").contains('(') && text(lang, "mass").endsWith(')'), lang);
    // Japanese text can use the ASCII bracket or its full-width form, so both are ruled out.
    QVERIFY(!text("jp", "mass").contains('(') && !text("jp", "mass").contains(u'（'));

    for (const char *lang : {"en", "es", "ru", "jp"}) {
        // The menu entry and the title of the window it leads to must read the same in each
        // language; changing one text means changing the other.
        QCOMPARE(text(lang, "menu_settings"), text(lang, "settings_title"));
        QVERIFY(texts::TRANSLATIONS[lang].contains("comp_param"));
        QVERIFY(texts::TRANSLATIONS[lang].contains("comp_winner"));
    }
    // From here to the calc_top rows, two keys share one text within a language. With the given
    // rows this fixes the second key too: ru settings_btn_ok is "Сохранить", so ru action_save
    // must be that word as well.
    QCOMPARE(text("ru", "settings_btn_ok"), text("ru", "action_save"));
    QCOMPARE(text("es", "cat_traction"), text("es", "tractionMult"));
    QCOMPARE(text("es", "engineAccel"), text("es", "calc_accel"));
    QCOMPARE(text("ru", "calc_top"), text("ru", "maxVelocity"));
    QCOMPARE(text("jp", "calc_top"), text("jp", "maxVelocity"));

    // Ampersands are stored single, so Qt sees them as written.
    for (const QString &lang : texts::language_codes()) {
        // Qt's buttons and menus show a doubled ampersand as one and take a single one as a
        // shortcut mark. The table holds the plain text, so any doubling has to happen after the
        // lookup.
        for (const QString &key : texts::keys())
            QVERIFY2(!texts::strict(lang, key).contains("&&"), qPrintable(lang + ' ' + key));
    }
    // The loop above would also pass if the ampersands were gone altogether; these two rows show
    // that one is really there.
    QCOMPARE(text("en", "settings_btn_ok").count('&'), 1);
    QCOMPARE(text("en", "cat_engine").count('&'), 1);

    // Spanish is written without accents, as the given rows are.
    for (const QString &key : texts::keys()) {
        const QString es = texts::strict("es", key);
        // Everything from 0x80 up is refused, which takes in accented letters, ñ and the inverted
        // marks. "Configuracion" passes, while an "ó" (0xF3) in it would fail and the message
        // would show key and text.
        for (const QChar c : es)
            QVERIFY2(c.unicode() < 0x80, qPrintable(key + ": " + es));
    }
}

// Compares the complete list of rows equal to English, so it works both ways: an untranslated row
// fails, and so does a listed key that has since got a text of its own.
void TestUiTexts::every_row_is_translated()
{
    // A row copied from English by mistake shows up here; these keys keep the English
    // text on purpose.
    const QHash<QString, QStringList> english_on_purpose = {
        {"es", {"title", "filter_lowrider", "abs", "comp_vs", "file_error_title"}},
        {"ru", {"title", "comp_vs"}},
        {"jp", {"abs", "comp_vs"}},
    };
    for (auto it = english_on_purpose.cbegin(); it != english_on_purpose.cend(); ++it) {
        QStringList same;
        for (const QString &key : texts::keys()) {
            if (texts::strict(it.key(), key) == texts::strict("en", key))
                same.append(key);
        }
        QCOMPARE(same, it.value());
    }
}

// Covers the strict lookup, the fallback from an unknown language to English, and the fallback
// from an unknown key to a text the caller supplies.
void TestUiTexts::lookup_forms()
{
    QCOMPARE(texts::strict("jp", "settings_lang"), QString::fromUtf16(u"言語"));

    // Language fallback: a code outside the table gives the English texts; "ja" is not
    // the Japanese code of this table.
    QCOMPARE(&texts::language_or_english("ru"), &*TRANSLATIONS.constFind("ru"));
    QCOMPARE(&texts::language_or_english("xx"), &*TRANSLATIONS.constFind("en"));
    QCOMPARE(&texts::language_or_english("ja"), &*TRANSLATIONS.constFind("en"));
    QCOMPARE(&texts::language_or_english(""), &*TRANSLATIONS.constFind("en"));

    // Key fallback.
    const texts::TextMap &es = texts::language_or_english("es");
    QCOMPARE(texts::key_or(es, "filter_air", "air"), QString("Aereos"));
    // The key is not in the table, so the third argument comes back. It differs from the key here,
    // which shows that the fallback is returned and not the key itself.
    QCOMPARE(texts::key_or(es, "filter_space", "space"), QString("space"));
    QCOMPARE(texts::key_or(es, "suspHighSpd", "suspHighSpd"), QString("suspHighSpd"));
    // Even a key that every language has gives the fallback when the map itself is empty.
    const texts::TextMap empty;
    QCOMPARE(texts::key_or(empty, "cat_engine", "cat_engine"), QString("cat_engine"));
}

void TestUiTexts::scripts_render_with_installed_fonts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("ru") << "ru";
    QTest::newRow("jp") << "jp";
}

// Lays out each text as a widget would and looks at the glyphs chosen. The outcome depends on the
// installed fonts, so the same table can pass on one machine and fail on another.
void TestUiTexts::scripts_render_with_installed_fonts()
{
    // Every character of the table must map to a real glyph of some installed font
    // (through Qt's font fallback), or the UI shows empty boxes.
    QFETCH(QString, lang);
    QStringList samples;
    for (const QString &key : texts::keys())
        samples.append(texts::strict(lang, key));
    // The language names in their own scripts join the samples in both runs, so the ru row also
    // needs a font with Japanese characters, and the jp row one with Cyrillic.
    samples << QString::fromUtf16(u"Español") << QString::fromUtf16(u"Русский")
            << QString::fromUtf16(u"日本語");

    const QFont font = QApplication::font();
    for (const QString &sample : std::as_const(samples)) {
        QTextLayout layout(sample, font);
        // Glyph runs exist only for lines that have been laid out, so a line must be created
        // between beginLayout() and endLayout().
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // Without a run the loops below would have nothing to check and the sample would pass
        // unseen.
        QVERIFY2(!runs.isEmpty(), qPrintable(sample));
        // Font fallback can split one text into several runs with different fonts, so each run is
        // checked and the message names its own font.
        for (const QGlyphRun &run : runs) {
            // Glyph index 0 is the font's missing-glyph entry, usually drawn as an empty box.
            for (const quint32 glyph : run.glyphIndexes())
                QVERIFY2(glyph != 0, qPrintable(sample + " has a missing glyph in " +
                                                run.rawFont().familyName()));
        }
    }
}

// Creates the QApplication before the slots run, which QApplication::font() and the text layout
// need. The moc include below belongs to it, as the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestUiTexts)
#include "test_ui_texts.moc"
