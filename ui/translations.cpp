/*
 * Holds interface texts in four languages and looks them up by language code and key. The texts
 * are written as one row per key, and build_table turns those rows into one hash per language,
 * TRANSLATIONS, during static initialization. Lookups read that constant table: strict treats an
 * unknown code or key as a programming error, while language_or_english and key_or fall back, to
 * English and to the caller's text. language_codes and keys return their lists in written order,
 * which the hashes do not keep. widget_text prepares a finished text for widgets that read an
 * ampersand as a shortcut mark.
 */
#include "ui/translations.h"

#include <array>

namespace texts {
namespace {

// One row per key, in table order: the key and its texts in en, es, ru and jp.
// The Spanish texts are written without accents on purpose; the Russian and Japanese
// ones are UTF-16 literals so that no source or execution character set can alter them.
struct Row {
    // Must be unique and plain ASCII or Latin-1, as it is read with fromLatin1. If a key appeared
    // twice, the later row would win in each language's hash, while keys() would list the key
    // twice.
    const char *key;
    // The position is the language: text[i] belongs to LANGS[i], so in the "menu_file" row text[1]
    // is the Spanish "Archivo". A row with fewer than four texts still compiles and leaves null
    // pointers at its end, so the compiler does not catch a forgotten translation. Markers such as
    // %1 stay in the text for the caller to fill; a translation needs the same markers as its
    // English text, or QString::arg has no place for the value.
    std::array<const char16_t *, 4> text;
};

// clang-format off
constexpr Row ROWS[] = {
    {"title",                {u"Velmoria Handling Editor", u"Velmoria Handling Editor", u"Velmoria Handling Editor", u"Velmoria ハンドリングエディタ"}},
    {"menu_file",            {u"File", u"Archivo", u"Файл", u"ファイル"}},
    {"menu_filters",         {u"Filters", u"Filtros", u"Фильтры", u"フィルター"}},
    {"menu_tools",           {u"Tools", u"Herramientas", u"Инструменты", u"ツール"}},
    {"menu_help",            {u"Help", u"Ayuda", u"Справка", u"ヘルプ"}},
    {"menu_settings",        {u"Settings", u"Configuracion", u"Настройки", u"設定"}},
    {"action_load",          {u"Load File", u"Cargar Archivo", u"Загрузить файл", u"ファイルを開く"}},
    {"action_save",          {u"Save", u"Guardar", u"Сохранить", u"保存"}},
    {"action_export",        {u"Export As...", u"Exportar Como...", u"Экспортировать как...", u"名前を付けて保存..."}},
    {"action_exit",          {u"Exit", u"Salir", u"Выход", u"終了"}},
    {"action_path",          {u"Game Path", u"Ruta del Juego", u"Путь к игре", u"ゲームフォルダ"}},
    {"action_reset",         {u"Restore Default", u"Restaurar Default", u"Сбросить настройки", u"デフォルトに戻す"}},
    {"action_open_settings", {u"Open Settings...", u"Abrir Configuracion...", u"Открыть настройки...", u"設定を開く..."}},
    {"tool_calc",            {u"Interactive Calculator", u"Calculadora Interactiva", u"Интерактивный калькулятор", u"高度な計算機"}},
    {"tool_comp",            {u"Visual Comparator", u"Comparador Visual", u"Визуальное сравнение", u"ビジュアル比較"}},
    {"guide",                {u"Technical Guide", u"Guia Tecnica", u"Техническое руководство", u"技術ガイド"}},
    {"about",                {u"About", u"Acerca de...", u"О программе", u"バージョン情報"}},
    {"search",               {u"Search vehicle...", u"Buscar vehiculo...", u"Поиск транспорта...", u"車両を検索..."}},
    {"status_ready",         {u"System Ready", u"Sistema Listo", u"Система готова", u"準備完了"}},
    {"status_saved",         {u"Saved successfully", u"Guardado correctamente", u"Успешно сохранено", u"保存しました"}},
    {"status_modified",      {u"Modified", u"Modificado", u"Изменено", u"変更あり"}},
    {"cat_engine",           {u"Engine & Transmission", u"Motor y Transmision", u"Двигатель и трансмиссия", u"エンジンとトランスミッション"}},
    {"cat_brakes",           {u"Brakes & Control", u"Frenos y Control", u"Тормоза и управление", u"ブレーキと操作"}},
    {"cat_traction",         {u"Tire Grip", u"Agarre", u"Сцепление шин", u"タイヤのグリップ"}},
    {"cat_susp",             {u"Suspension System", u"Sistema de Suspension", u"Подвеска", u"サスペンション"}},
    {"cat_misc",             {u"Dimensions & Value", u"Dimensiones y Valor", u"Габариты и стоимость", u"寸法と価格"}},
    {"settings_title",       {u"Settings", u"Configuracion", u"Настройки", u"設定"}},
    {"settings_lang",        {u"Language", u"Idioma", u"Язык", u"言語"}},
    {"settings_themes",      {u"Themes", u"Temas", u"Темы", u"テーマ"}},
    {"settings_search",      {u"Search theme...", u"Buscar tema...", u"Поиск темы...", u"テーマを検索..."}},
    {"settings_btn_apply",   {u"Apply Theme", u"Aplicar Tema", u"Применить тему", u"テーマを適用"}},
    {"settings_btn_ok",      {u"Save & Close", u"Guardar y Cerrar", u"Сохранить", u"保存して閉じる"}},
    {"filter_all",           {u"All", u"Todos", u"Все", u"すべて"}},
    {"filter_sports",        {u"Sports", u"Deportivos", u"Спортивные", u"スポーツ"}},
    {"filter_offroad",       {u"Off-Road", u"Todoterreno", u"Внедорожники", u"オフロード"}},
    {"filter_lowrider",      {u"Lowrider", u"Lowrider", u"Лоурайдер", u"ローライダー"}},
    {"filter_bikes",         {u"Bikes", u"Motos", u"Мотоциклы", u"バイク"}},
    {"filter_boats",         {u"Boats", u"Barcos", u"Лодки", u"ボート"}},
    {"filter_air",           {u"Air", u"Aereos", u"Авиация", u"航空機"}},
    {"mass",                 {u"Mass (Kg)", u"Peso (Kg)", u"Масса (кг)", u"重量"}},
    {"turnMass",             {u"Turn Inertia", u"Inercia de Giro", u"Инерция поворота", u"回転慣性"}},
    {"dragMult",             {u"Air Friction", u"Friccion del Aire", u"Сопротивление воздуха", u"空気抵抗"}},
    {"percentSubmerged",     {u"Floatability", u"Flotabilidad", u"Плавучесть", u"浮力"}},
    {"tractionMult",         {u"Grip Mult", u"Agarre", u"Множитель сцепления", u"グリップ倍率"}},
    {"tractionLoss",         {u"Drift", u"Derrape", u"Занос", u"ドリフト"}},
    {"tractionBias",         {u"Grip Bias", u"Balance de Agarre", u"Баланс сцепления", u"グリップバランス"}},
    {"numGears",             {u"Gears", u"Marchas", u"Передачи", u"ギア数"}},
    {"maxVelocity",          {u"Max Velocity", u"Velocidad Maxima", u"Макс. скорость", u"最高速度"}},
    {"engineAccel",          {u"Acceleration", u"Aceleracion", u"Ускорение двигателя", u"エンジン加速"}},
    {"engineInertia",        {u"Engine Inertia", u"Inercia del Motor", u"Инерция двигателя", u"エンジン慣性"}},
    {"driveType",            {u"Drive Type", u"Traccion", u"Тип привода", u"駆動方式"}},
    {"engineType",           {u"Engine Type", u"Combustible", u"Тип двигателя", u"燃料タイプ"}},
    {"brakeDecel",           {u"Brake Force", u"Fuerza de Frenado", u"Сила торможения", u"ブレーキ力"}},
    {"brakeBias",            {u"Brake Bias", u"Balance de Frenado", u"Баланс тормозов", u"ブレーキバランス"}},
    {"abs",                  {u"ABS", u"ABS", u"АБС", u"ABS"}},
    {"steeringLock",         {u"Steering Lock", u"Angulo de Giro", u"Угол поворота руля", u"最大舵角"}},
    {"suspForce",            {u"Force", u"Fuerza", u"Жесткость", u"スプリング力"}},
    {"suspDamp",             {u"Damping", u"Amortiguacion", u"Демпфирование", u"減衰力"}},
    {"suspUpper",            {u"Upper Limit", u"Limite Superior", u"Верхний предел", u"上限"}},
    {"suspLower",            {u"Lower Limit", u"Limite Inferior", u"Нижний предел", u"下限"}},
    {"suspBias",             {u"Bias", u"Balance", u"Баланс", u"バランス"}},
    {"suspAntiDive",         {u"Anti-Dive", u"Anti-Hundimiento", u"Антиклевок", u"アンチダイブ"}},
    {"seatOffset",           {u"Seat Offset", u"Posicion del Asiento", u"Смещение сиденья", u"シート位置"}},
    {"collisionMult",        {u"Fragility", u"Fragilidad", u"Хрупкость", u"壊れやすさ"}},
    {"monetaryValue",        {u"Value", u"Valor", u"Стоимость", u"価格"}},
    {"calc_result",          {u"Performance Prediction", u"Prediccion de Rendimiento", u"Прогноз характеристик", u"性能予測"}},
    {"calc_mass",            {u"Mass", u"Peso", u"Масса", u"重量"}},
    {"calc_accel",           {u"Accel", u"Aceleracion", u"Ускорение", u"加速"}},
    {"calc_top",             {u"Top Speed", u"Vel. Max", u"Макс. скорость", u"最高速度"}},
    {"comp_compare",         {u"COMPARE", u"COMPARAR", u"СРАВНИТЬ", u"比較する"}},
    {"comp_vs",              {u"VS", u"VS", u"VS", u"VS"}},
    {"comp_param",           {u"Parameter", u"Parametro", u"Параметр", u"パラメータ"}},
    {"comp_winner",          {u"BEST", u"MEJOR", u"ЛУЧШИЙ", u"最良"}},
    // Unsaved work and a file that another program changed.
    {"file_unsaved_title",   {u"Unsaved changes", u"Cambios sin guardar", u"Несохранённые изменения", u"未保存の変更"}},
    {"file_save_before_close", {u"Save changes to %1 before closing?", u"Guardar los cambios de %1 antes de cerrar?", u"Сохранить изменения в %1 перед закрытием?", u"閉じる前に %1 の変更を保存しますか?"}},
    {"file_save_before_load", {u"Save changes to %1 before loading another file?", u"Guardar los cambios de %1 antes de cargar otro archivo?", u"Сохранить изменения в %1 перед загрузкой другого файла?", u"別のファイルを開く前に %1 の変更を保存しますか?"}},
    {"file_save_before_game_path", {u"Save changes to %1 before choosing the game folder?", u"Guardar los cambios de %1 antes de elegir la carpeta del juego?", u"Сохранить изменения в %1 перед выбором папки игры?", u"ゲームフォルダを選ぶ前に %1 の変更を保存しますか?"}},
    {"file_changed_title",   {u"File changed", u"Archivo modificado", u"Файл изменён", u"ファイルが変更されました"}},
    {"file_changed_text",    {u"%1 was changed by another program since it was opened.", u"%1 fue modificado por otro programa desde que se abrio.", u"%1 был изменён другой программой после открытия.", u"%1 は開いた後に別のプログラムによって変更されました。"}},
    {"file_merge",           {u"Merge", u"Combinar", u"Объединить", u"結合"}},
    {"file_overwrite",       {u"Overwrite", u"Sobrescribir", u"Перезаписать", u"上書き"}},
    {"file_cancel",          {u"Cancel", u"Cancelar", u"Отмена", u"キャンセル"}},
    {"file_merge_conflicts", {u"Nothing was saved: your edits and the other program's change differ here:", u"No se guardo nada: sus cambios y los del otro programa difieren aqui:", u"Ничего не сохранено: ваши правки и изменения другой программы расходятся здесь:", u"何も保存されていません。あなたの編集と別のプログラムの変更が次の箇所で食い違っています:"}},
    {"file_merge_taken",     {u"Taken from the other program's change:", u"Tomado de los cambios del otro programa:", u"Взято из изменений другой программы:", u"別のプログラムの変更から取り込んだもの:"}},
    {"file_export_onto_target", {u"%1 is the file that Save writes, or its backup; an export there would replace it. Choose another file.", u"%1 es el archivo que escribe Guardar, o su copia de seguridad; una exportacion lo reemplazaria. Elija otro archivo.", u"%1 — файл, который записывает «Сохранить», или его резервная копия; экспорт заменил бы его. Выберите другой файл.", u"%1 は保存先のファイルまたはそのバックアップです。ここにエクスポートすると置き換えられます。別のファイルを選んでください。"}},
    {"status_reloaded",      {u"Reloaded: %1 was changed by another program", u"Recargado: %1 fue modificado por otro programa", u"Перезагружено: %1 изменён другой программой", u"再読み込み: %1 は別のプログラムによって変更されました"}},
    // The Edit menu, and the marks of unsaved changes.
    {"menu_edit",            {u"Edit", u"Editar", u"Правка", u"編集"}},
    {"action_undo",          {u"Undo", u"Deshacer", u"Отменить", u"元に戻す"}},
    {"action_redo",          {u"Redo", u"Rehacer", u"Повторить", u"やり直し"}},
    {"status_unsaved",       {u"Unsaved vehicles: %1", u"Vehiculos sin guardar: %1", u"Несохранённые машины: %1", u"未保存の車両: %1"}},
    {"mark_changed",         {u"changed", u"cambiado", u"изменено", u"変更済み"}},
    // Starting with a file, Recent Files, and the captions and messages of the file
    // commands, in the window's language.
    {"a11y_vehicles",        {u"Vehicles", u"Vehiculos", u"Транспорт", u"車両一覧"}},
    {"action_recent",        {u"Recent Files", u"Archivos Recientes", u"Недавние файлы", u"最近使ったファイル"}},
    {"recent_none",          {u"(none)", u"(ninguno)", u"(нет)", u"(なし)"}},
    {"recent_clear",         {u"Clear List", u"Borrar Lista", u"Очистить список", u"履歴を消去"}},
    {"recent_missing",       {u"%1 no longer exists; it was removed from Recent Files.", u"%1 ya no existe; se quito de Archivos Recientes.", u"%1 больше не существует; файл убран из недавних.", u"%1 は存在しないため、最近使ったファイルから削除しました。"}},
    {"action_find",          {u"Find Vehicle", u"Buscar Vehiculo", u"Найти транспорт", u"車両を探す"}},
    {"file_load_caption",    {u"Load", u"Cargar", u"Загрузка", u"開く"}},
    {"file_filter",          {u"Handling (*.cfg *.txt)", u"Archivos de manejo (*.cfg *.txt)", u"Файлы управляемости (*.cfg *.txt)", u"ハンドリングファイル (*.cfg *.txt)"}},
    {"file_game_path_caption", {u"Select Velmoria Folder", u"Seleccionar la carpeta de Velmoria", u"Выберите папку Velmoria", u"Velmoria のフォルダを選択"}},
    {"file_error_title",     {u"Error", u"Error", u"Ошибка", u"エラー"}},
    {"file_not_found",       {u"File not found:", u"Archivo no encontrado:", u"Файл не найден:", u"ファイルが見つかりません:"}},
    {"file_unreadable",      {u"Could not read the file:", u"No se pudo leer el archivo:", u"Не удалось прочитать файл:", u"ファイルを読み込めませんでした:"}},
    {"file_empty_or_corrupt", {u"File is empty or corrupt.", u"El archivo esta vacio o danado.", u"Файл пуст или повреждён.", u"ファイルが空か破損しています。"}},
    {"file_none_loaded",     {u"No file loaded.", u"No hay ningun archivo cargado.", u"Файл не загружен.", u"ファイルが読み込まれていません。"}},
    {"file_save_failed",     {u"Save failed:", u"No se pudo guardar:", u"Не удалось сохранить:", u"保存に失敗しました:"}},
    {"file_merge_unusable",  {u"Save failed: the file on disk cannot be merged.", u"No se pudo guardar: el archivo del disco no se puede combinar.", u"Не удалось сохранить: файл на диске нельзя объединить.", u"保存に失敗しました: ディスク上のファイルを結合できません。"}},
    {"file_saved_title",     {u"OK", u"Correcto", u"Готово", u"完了"}},
    {"file_saved_text",      {u"Saved successfully.", u"Guardado correctamente.", u"Успешно сохранено.", u"保存しました。"}},
    {"status_loaded",        {u"Loaded: %1", u"Cargado: %1", u"Загружено: %1", u"読み込み: %1"}},
    {"file_read_in_part_title", {u"File read in part", u"Archivo leido en parte", u"Файл прочитан частично", u"ファイルの一部のみ読み込み"}},
    {"file_read_in_part_text", {u"Reading stopped at line %1: that vehicle line ends before its steering lock. %2 later lines were not read as vehicles.", u"La lectura se detuvo en la linea %1: esa linea de vehiculo termina antes de su angulo de giro. %2 lineas posteriores no se leyeron como vehiculos.", u"Чтение остановлено на строке %1: эта строка транспорта заканчивается до угла поворота руля. Последующие строки (%2) не прочитаны как транспорт.", u"%1 行目で読み込みを停止しました: この車両行は最大舵角の前で終わっています。以降の %2 行は車両として読み込まれていません。"}},
    {"file_conflict_title",  {u"Unresolved merge conflict", u"Conflicto de combinacion sin resolver", u"Неразрешённый конфликт объединения", u"未解決の結合の競合"}},
    {"file_conflict_text",   {u"Line %1 holds a merge conflict marker (%2 in all). Each vehicle between the markers shows the values of its last line; resolve the conflict before you save.", u"La linea %1 contiene una marca de conflicto de combinacion (%2 en total). Cada vehiculo entre las marcas muestra los valores de su ultima linea; resuelva el conflicto antes de guardar.", u"Строка %1 содержит метку конфликта объединения (всего %2). Каждый транспорт между метками показывает значения своей последней строки; разрешите конфликт перед сохранением.", u"%1 行目に結合の競合マーカーがあります (全部で %2 個)。マーカーの間の各車両は最後の行の値を表示しています。保存する前に競合を解決してください。"}},
    {"merge_added",          {u"%1: added", u"%1: anadido", u"%1: добавлен", u"%1: 追加"}},
    {"merge_removed",        {u"%1: removed", u"%1: quitado", u"%1: удалён", u"%1: 削除"}},
    {"merge_token",          {u"token %1", u"elemento %1", u"элемент %1", u"トークン %1"}},
    {"field_no_value",       {u"This vehicle's line has no such value.", u"La linea de este vehiculo no tiene este valor.", u"В строке этого транспорта нет такого значения.", u"この車両の行にはこの値がありません。"}},
};
// clang-format on

constexpr const char *LANGS[] = {"en", "es", "ru", "jp"};

// Turns the table on its side: ROWS groups the languages under a key, the result groups the keys
// under a language. The row "menu_file" thus ends up as table["en"]["menu_file"] = "File",
// table["es"]["menu_file"] = "Archivo" and so on. Since each pass walks the same rows, the four
// maps have the same set of keys.
QHash<QString, TextMap> build_table()
{
    QHash<QString, TextMap> table;
    for (std::size_t lang = 0; lang < std::size(LANGS); ++lang) {
        // operator[] creates the empty map on first use and returns a reference to it. The
        // reference is good for this pass only: adding the next language may move the hash's
        // entries, so it must not be kept across passes.
        TextMap &language = table[QString::fromLatin1(LANGS[lang])];
        // Makes room for all rows at once, so the map need not grow and rehash while it is filled.
        // The cast is there because std::size is unsigned and Qt's sizes are signed.
        language.reserve(qsizetype(std::size(ROWS)));
        for (const Row &row : ROWS)
            language.insert(QString::fromLatin1(row.key), QString::fromUtf16(row.text[lang]));
    }
    return table;
}

} // namespace

// Built during static initialization from ROWS and LANGS, which are compile-time constants and so
// are ready by then. The order between source files is not fixed, however: another file's global
// initializer must not look up texts, since this table may still be empty. Once built it does not
// change, which is what lets language_or_english hand out references into it.
const QHash<QString, TextMap> TRANSLATIONS = build_table();

// Gives the codes in the order of LANGS: en, es, ru, jp. Taking them from TRANSLATIONS.keys()
// would give an arbitrary order. The Japanese code is "jp", not the "ja" that locale names use, so
// a code taken from a system locale has to be mapped before it finds the Japanese texts.
const QStringList &language_codes()
{
    // The lambda runs once, on the first call, and later calls return the same list. Unlike
    // TRANSLATIONS, the list depends only on constants and is built on demand, so the order of
    // static initialization does not matter to it.
    static const QStringList codes = [] {
        QStringList list;
        for (const char *code : LANGS)
            list.append(QString::fromLatin1(code));
        return list;
    }();
    return codes;
}

// Gives the keys in the order of ROWS, from "title" to "field_no_value", without going through a
// language's hash. The list is built on the first call and shared afterwards; callers get a
// reference to it, not a copy of their own.
const QStringList &keys()
{
    static const QStringList list = [] {
        QStringList result;
        result.reserve(qsizetype(std::size(ROWS)));
        for (const Row &row : ROWS)
            result.append(QString::fromLatin1(row.key));
        return result;
    }();
    return list;
}

// For callers whose code and key are expected to exist, such as the fixed keys of the settings
// dialog. It does not fall back to English: a wrong code or key ends a debug build with a message,
// and a release build gets an empty string. Use language_or_english with key_or where the code or
// key may be unknown.
QString strict(const QString &lang, const QString &key)
{
    const auto language = TRANSLATIONS.constFind(lang);
    Q_ASSERT_X(language != TRANSLATIONS.constEnd(), "texts::strict",
               "language not in the text table");
    // Needed besides the assertion, which is compiled out of release builds: without this return,
    // the next lookup would go through the end iterator, which is undefined behaviour.
    if (language == TRANSLATIONS.constEnd())
        return QString();
    // The key is searched in the chosen language's map only. The iterator belongs to that inner
    // map, so it has to be compared with language->constEnd(), not with the end of TRANSLATIONS.
    const auto text = language->constFind(key);
    Q_ASSERT_X(text != language->constEnd(), "texts::strict", "key not in the text table");
    return text != language->constEnd() ? *text : QString();
}

// Picks the whole map of a language for a series of key_or calls, so that the language is looked
// up once. An unknown or empty code gets the English map. The result is a reference into
// TRANSLATIONS and stays valid as long as that table does.
const TextMap &language_or_english(const QString &lang)
{
    const auto language = TRANSLATIONS.constFind(lang);
    if (language != TRANSLATIONS.constEnd())
        return *language;
    // Dereferenced without a check, which holds only while "en" is in LANGS; dropping or renaming
    // that code would make this read the end iterator.
    return *TRANSLATIONS.constFind(QStringLiteral("en"));
}

// The lenient partner of strict: a missing key is an ordinary case here, not an error. With the
// Spanish map, "mass" gives "Peso (Kg)", while a key that has no row gives back the fallback
// unchanged.
QString key_or(const TextMap &texts, const QString &key, const QString &fallback)
{
    const auto text = texts.constFind(key);
    // Only a missing key leads to the fallback; a key that is present with an empty text returns
    // that empty text.
    return text != texts.constEnd() ? *text : fallback;
}

} // namespace texts

namespace texts {

// Qt buttons and menus take a single ampersand as the mark of a shortcut letter and do not draw
// it, while a doubled one is drawn as one. "Save & Close" therefore becomes "Save && Close" and
// appears on the button as written. Apply it once, at the point where the text goes into such a
// widget: a second pass would make four ampersands and show two. Accessible names take the plain
// text, and a text with an intended shortcut mark would lose it here.
QString widget_text(const QString &text)
{
    // replace() edits the string in place, so it works on a copy and the caller's text keeps its
    // single ampersands for other uses.
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

} // namespace texts
