#include "app/handling_editor.h"

#include "app/resource_paths.h"
#include "handling/handling_parser.h"
#include "ui/themes.h"
#include "ui/translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int SIDE_PANEL_WIDTH = 280;
const int SIDE_PANEL_MINIMUM = 180;

// The side panel asks for its opening width; the splitter gives it that at the first
// showing and leaves it to the user from then on.
class SidePanel : public QFrame {
public:
    using QFrame::QFrame;
    QSize sizeHint() const override { return {SIDE_PANEL_WIDTH, QFrame::sizeHint().height()}; }
};

const QString GEOMETRY_KEY = QStringLiteral("window/geometry");
const QString SPLITTER_KEY = QStringLiteral("window/splitter");

} // namespace

HandlingEditor::HandlingEditor()
{
    // The state fields hold their initial values from their declarations.
    settings =
        std::make_unique<QSettings>(QStringLiteral("TARVELIN"), QStringLiteral("HandlingEditor"));

    // The stored theme's palette and style sheet first: set after the widgets exist, the
    // sheet restyles every one of them, which was most of the time of starting.
    apply_theme(settings->value(QStringLiteral("theme"), DEFAULT_THEME).toString());

    setup_ui();

    // The shipped default document: shown and snapshotted, but never a Save target.
    const QString default_path = resources::DEFAULT_HANDLING();
    QString stopped;
    if (QFileInfo::exists(default_path)) {
        ReadReport report;
        std::shared_ptr<HandlingDocument> document = read_document(default_path, &report);
        if (!document)
            document = std::make_shared<HandlingDocument>();
        data = document;
        original_data = std::make_shared<const HandlingDocument>(*data);
        populate_list();
        stopped = stop_text(*data, report, current_lang);
    }

    // The game folder chosen in an earlier run. A file that is there but cannot be read
    // leaves the default document in place and sets no Save target, so that a later Save
    // cannot write an empty document over the game's file.
    const QString game_path = settings->value(QStringLiteral("game_path"), QString()).toString();
    if (!game_path.isEmpty()) {
        const QString game_file = game_handling_file(game_path);
        if (QFileInfo::exists(game_file)) {
            ReadReport report;
            if (std::shared_ptr<HandlingDocument> document = read_document(game_file, &report)) {
                data = document;
                original_data = std::make_shared<const HandlingDocument>(*data);
                populate_list();
                current_filepath = game_file;
                remember_disk_state(report.fingerprint);
                stopped = stop_text(*data, report, current_lang);
            }
        }
    }

    restore_window_state();
    update_window_title();
    // Start-up shows no message box: a file read only in part says so in the status text.
    if (!stopped.isEmpty())
        status_label->setText(stopped);
}

HandlingEditor::~HandlingEditor()
{
    // The history is cleared as it goes, and must not reach a window half taken down.
    if (undo_stack)
        undo_stack->disconnect(this);
}

void HandlingEditor::setup_ui()
{
    central = new QWidget(this);
    setCentralWidget(central);
    main_layout = new QHBoxLayout(central);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);

    // The side panel and the field editor share the width; the user moves the line between
    // them, and the window keeps where it was left (save_window_state).
    splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("MainSplitter"));
    splitter->setChildrenCollapsible(false);
    main_layout->addWidget(splitter);

    // Side panel: search box above the vehicle list.
    auto *side_panel = new SidePanel(splitter);
    side_panel->setObjectName(QStringLiteral("SidePanel"));
    side_panel->setMinimumWidth(SIDE_PANEL_MINIMUM);
    auto *side_layout = new QVBoxLayout(side_panel);
    search_edit = new QLineEdit(side_panel);
    search_edit->setPlaceholderText(texts::strict(current_lang, QStringLiteral("search")));
    side_layout->addWidget(search_edit);
    vehicle_list = new VehicleList(side_panel);
    // Every row is one line of text in one font, so one row's size serves for all: the
    // view no longer lays out the text of every row after each refill and each filter
    // keystroke, which cost a text layout per vehicle (tens of ms at 10,000 vehicles).
    vehicle_list->setUniformItemSizes(true);
    side_layout->addWidget(vehicle_list);
    splitter->addWidget(side_panel);

    // Right panel: picture and title row above the scrolling field groups.
    auto *right_panel = new QWidget(splitter);
    auto *right_layout = new QVBoxLayout(right_panel);
    splitter->addWidget(right_panel);
    // A wider window widens the field editor; the list keeps its width.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Sizes below what the window gives: the panel keeps its width and the editor, the one
    // that stretches, takes the rest.
    splitter->setSizes({SIDE_PANEL_WIDTH, 1});

    auto *header_layout = new QHBoxLayout();
    right_layout->addLayout(header_layout);

    image_label = new QLabel(right_panel);
    image_label->setFixedSize(240, 150);
    image_label->setStyleSheet(
        QStringLiteral("border: 1px solid #3a3a3a; border-radius: 8px; background: #151515;"));
    header_layout->addWidget(image_label);

    auto *title_layout = new QVBoxLayout();
    vid_display = new QLabel(INITIAL_TITLE, right_panel);
    vid_display->setObjectName(QStringLiteral("VehicleTitle"));
    // It shows identifiers read from a file: never interpret them as markup.
    vid_display->setTextFormat(Qt::PlainText);
    // Its text never sets how narrow the editor may get: the long start-up title held the
    // side panel 100 pixels short of its width until the first vehicle's shorter name let
    // it go, and the list, laid out again at its new width, took most of that selection
    // (10 ms at a million vehicles).
    vid_display->setMinimumWidth(1);
    title_layout->addWidget(vid_display);
    reset_btn = new QPushButton(
        texts::widget_text(texts::strict(current_lang, QStringLiteral("action_reset"))),
        right_panel);
    title_layout->addWidget(reset_btn);
    header_layout->addLayout(title_layout);
    header_layout->addStretch();

    auto *scroll = new QScrollArea(right_panel);
    editor_scroll = scroll;
    // The area itself is no Tab stop: it would take the focus without showing it, and
    // typing there goes nowhere.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    // At the window's opening size only a few of the fields fit.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor_widget = new QWidget();
    editor_layout = new QVBoxLayout(editor_widget);
    build_field_groups();
    scroll->setWidget(editor_widget);
    right_layout->addWidget(scroll);

    status_label = new QLabel(texts::strict(current_lang, QStringLiteral("status_ready")), this);
    statusBar()->addWidget(status_label);
    setup_history();

    setup_menubar();
    name_widgets();

    // Tab goes from the search box to the list, Restore Default and the fields in order.
    QWidget *previous = search_edit;
    for (QWidget *next :
         {static_cast<QWidget *>(vehicle_list), static_cast<QWidget *>(reset_btn)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (const auto &[key, widgets] : std::as_const(field_widgets)) {
        setTabOrder(previous, widgets.editor);
        previous = widgets.editor;
    }
    // The search box's own undo keys pass through eventFilter like a field's.
    search_edit->installEventFilter(this);
    clear_selection();

    connect(search_edit, &QLineEdit::textChanged, this, [this] { apply_combined_filter(); });
    connect(vehicle_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { on_vehicle_selected(current); });
    connect(reset_btn, &QPushButton::clicked, this, [this] { reset_vehicle(); });
}

void HandlingEditor::populate_list()
{
    // Sorted before the old items go: sorting right after freeing them made the
    // allocator tidy up all those freed items first, which cost as much as the sort.
    const QStringList ids = data ? data->cars.sorted_ids() : QStringList();
    // A new set of rows leaves no row current, which the selection handler ignores, so the
    // editor keeps showing the last vehicle. The rows share the records' identifiers.
    vehicle_list->vehicles()->set_ids(ids, true);
    // The filter's copy of the identifiers is made by the first keystroke: made here, it
    // slowed every filling of the list.
    list_text_.clear();
    list_ends_.clear();
    refresh_marks();
}

std::shared_ptr<HandlingDocument> HandlingEditor::read_document(const QString &path,
                                                                ReadReport *report)
{
    ReadReport own;
    ReadReport &used = report ? *report : own;
    auto document = std::make_shared<HandlingDocument>(HandlingParser::parse_file(path, &used));
    if (used.status == ReadReport::Status::Unreadable)
        return nullptr;
    return document;
}

QString HandlingEditor::stop_text(const HandlingDocument &, const ReadReport &report,
                                  const QString &lang)
{
    if (report.stopped_at_line < 0)
        return QString();
    // The vehicle lines the reader left unread, as handling-tool check counts them.
    return texts::language_or_english(lang)
        .value(QStringLiteral("file_read_in_part_text"))
        .arg(report.stopped_at_line + 1)
        .arg(report.unread_lines.size());
}

QString HandlingEditor::game_handling_file(const QString &folder)
{
    return QDir(QDir(folder).filePath(QStringLiteral("data")))
        .filePath(QStringLiteral("handling.cfg"));
}

void HandlingEditor::save_window_state()
{
    if (!settings)
        return;
    settings->setValue(GEOMETRY_KEY, saveGeometry());
    if (splitter)
        settings->setValue(SPLITTER_KEY, splitter->saveState());
    settings->sync();
}

void HandlingEditor::restore_window_state()
{
    if (!settings)
        return;
    // Qt's own form of the geometry: on restore it moves a window that would be off every
    // screen (a monitor unplugged since) back onto the nearest one, and shrinks one larger
    // than the screen. Nothing stored, or a value that is no geometry, leaves the size the
    // layouts ask for.
    const QByteArray geometry = settings->value(GEOMETRY_KEY).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        // The first start: the size the layouts ask for, so that the side panel opens at
        // its full width, as far as the screen has room (Qt alone would stop at two thirds
        // of the screen's width and squeeze the panel).
        QSize wanted = sizeHint();
        if (const QScreen *shown_on = screen())
            wanted = wanted.boundedTo(shown_on->availableSize());
        resize(wanted);
    }
    const QByteArray state = settings->value(SPLITTER_KEY).toByteArray();
    if (splitter && !state.isEmpty())
        splitter->restoreState(state);
}

void HandlingEditor::focus_search()
{
    if (!search_edit)
        return;
    search_edit->setFocus(Qt::ShortcutFocusReason);
    search_edit->selectAll();
}
