/*
 * Edits a chord layout held in memory, cell by cell, and saves it to the user's layout folder.
 * StartFrom fills layout_ from a file or empties it, SetCell and RemoveCell change its cells, and
 * Save writes it out. After a change of the cells the list is rebuilt from layout_, so a list row
 * and a cell share one index. Drawing a chart puts layout_ in use for a moment and then restores
 * the layout that was there. Outcomes go through Say, which both shows and announces them.
 */
#include "desktop/layout_editor.h"

#include "windows/accessibility/announcer.h"
#include "engine/text/cp1252.h"
#include "engine/chord_tables.h"
#include "windows/widgets/keyboard_use.h"
#include "engine/layout/layout_file.h"
#include "platform/layouts/layout_files.h"
#include "tools/make-assets/pictures.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <string_view>
#include <memory>

namespace drev {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The chart that shows a row's cells, by the picture's file name.
const char* ChartOfRow(int row)
{
    // The tests run upwards and the first that fits wins, so each limit is the last row of its
    // chart: row 31 is the first in punctuation.png, row 36 the last, and row 54 and above fall
    // through to controls.png.
    if (row <= 30) return "main_characters.png";
    if (row <= 36) return "punctuation.png";
    if (row <= 41) return "accents.png";
    if (row <= 53) return "navigation.png";
    return "controls.png";
}

std::string CellLine(const LayoutCellChange& cell)
{
    // The cell holds a row, not a chord, so the row is turned back into the chord's keys. The
    // key-string is UTF-8 only when the cell's utf8 flag is set; otherwise it is cp1252 and has to
    // be converted before it is shown.
    return ChordKeys(ChordOfRow(cell.row)) + " " + std::string(LayoutColumnName(cell.column)) + " \"" +
           (cell.utf8 ? cell.keyString : Cp1252ToUtf8(cell.keyString)) + "\"";
}

// Returns the control with its own type, so that a control can be made, named for screen readers
// and stored in its member in one expression.
template <typename Control>
Control* Named(Control* control, const char* objectName, const QString& name, const QString& description)
{
    control->setObjectName(QString::fromLatin1(objectName));
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
    return control;
}

}  // namespace

LayoutEditor::LayoutEditor(ProgramWindows* windows, QWidget* parent) : QWidget(parent), windows_(windows)
{
    setObjectName(QStringLiteral("LayoutEditor"));
    setWindowTitle(QStringLiteral("DREV Keyboard layout editor"));
    // Closing deletes the editor and the layout in it, saved or not. OpenLayoutEditor relies on
    // this to know that it must make a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    const auto row = [this, form](const QString& label, QWidget* control) {
        auto* shown = new QLabel(label, this);
        // The buddy makes the label's & key move the focus to the control.
        shown->setBuddy(control);
        form->addRow(shown, control);
    };

    startFrom_ = Named(new QComboBox(this), "StartFrom", QStringLiteral("Start from"),
                       QStringLiteral("A new layout, one of your own to change, or a shipped one to start from"));
    // The item's data is the layout file's path. The empty one marks a new layout, and StartFrom
    // tells the two apart by that alone.
    startFrom_->addItem(QStringLiteral("A new layout"), QString());
    for (const LayoutEntry& entry : AvailableLayouts())
        startFrom_->addItem(FromUtf8(entry.name) + (entry.shipped ? QStringLiteral(" (shipped)") : QString()),
                            FromUtf8(entry.path));
    row(QStringLiteral("&Start from:"), startFrom_);
    id_ = Named(new QLineEdit(QStringLiteral("mine"), this), "LayoutId", QStringLiteral("File name"),
                QStringLiteral("The layout's name for --layout and its file: small letters, digits, - and _"));
    row(QStringLiteral("&File name:"), id_);
    name_ = Named(new QLineEdit(this), "LayoutName", QStringLiteral("Layout name"),
                  QStringLiteral("The name the settings window shows"));
    row(QStringLiteral("&Name:"), name_);

    auto* chordRow = new QHBoxLayout;
    chord_ = Named(new QLineEdit(this), "Chord", QStringLiteral("Chord"),
                   QStringLiteral("The chord's keys A to F, such as ADE, or its Braille dots, such as 145"));
    press_ = Named(new QPushButton(QStringLiteral("&Press it"), this), "PressChord",
                   QStringLiteral("Press the chord"),
                   QStringLiteral("The next chord pressed on the chord keys is the one to change"));
    // Without the running program's windows there are no chord keys to listen to, so the chord can
    // only be written.
    press_->setEnabled(windows_ != nullptr);
    chordRow->addWidget(chord_);
    chordRow->addWidget(press_);
    auto* chordLabel = new QLabel(QStringLiteral("&Chord:"), this);
    chordLabel->setBuddy(chord_);
    form->addRow(chordLabel, chordRow);
    column_ = Named(new QComboBox(this), "Column", QStringLiteral("Column"),
                    QStringLiteral("The mode the cell is typed in: letters, capitals, numbers, symbols, function keys"));
    for (int column = 1; column <= LayoutColumnCount; ++column)
        column_->addItem(FromUtf8(std::string(LayoutColumnName(column))), column);
    row(QStringLiteral("C&olumn:"), column_);
    keyString_ = Named(new QLineEdit(this), "KeyString", QStringLiteral("What it types"),
                       QStringLiteral("Any text, a word or phrase, named keys such as {ENTER}, + ^ % for Shift, "
                                      "Ctrl and Alt; empty types nothing"));
    row(QStringLiteral("&Types:"), keyString_);

    auto* buttons = new QHBoxLayout;
    auto* set = Named(new QPushButton(QStringLiteral("Set the c&ell"), this), "SetCell", QStringLiteral("Set the cell"),
                      QStringLiteral("Checks the cell and puts it in the layout"));
    auto* remove = Named(new QPushButton(QStringLiteral("&Remove"), this), "RemoveCell",
                         QStringLiteral("Remove the cell"), QStringLiteral("The chosen cell types as built in again"));
    auto* save = Named(new QPushButton(QStringLiteral("Sa&ve"), this), "Save", QStringLiteral("Save"),
                       QStringLiteral("Saves the layout to your layout folder"));
    buttons->addWidget(set);
    buttons->addWidget(remove);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    cells_ = Named(new QListWidget(this), "Cells", QStringLiteral("The layout's cells"),
                   QStringLiteral("One line for each changed cell, as the layout file writes it"));
    layout->addWidget(cells_);
    chart_ = Named(new QLabel(this), "Chart", QStringLiteral("Chart"),
                   QStringLiteral("The chart that shows the chord, drawn with the layout being edited"));
    layout->addWidget(chart_);
    outcome_ = new QLabel(this);
    outcome_->setObjectName(QStringLiteral("Outcome"));
    outcome_->setWordWrap(true);
    layout->addWidget(outcome_);

    // The activated signal comes only from the user's choice, not from filling the list above, and
    // comes again when the same item is chosen again, which loads that layout afresh.
    connect(startFrom_, &QComboBox::activated, this, &LayoutEditor::StartFrom);
    connect(press_, &QPushButton::clicked, this, &LayoutEditor::PressChord);
    connect(set, &QPushButton::clicked, this, &LayoutEditor::SetCell);
    connect(keyString_, &QLineEdit::returnPressed, this, &LayoutEditor::SetCell);
    connect(remove, &QPushButton::clicked, this, &LayoutEditor::RemoveCell);
    connect(save, &QPushButton::clicked, this, &LayoutEditor::Save);
    CloseOnEscape(this);
    ShowChartOf(1);
}

void LayoutEditor::StartFrom(int index)
{
    // A choice replaces layout_ whole, with the cells not yet saved. A new layout leaves the file
    // name as it stands.
    const QString path = startFrom_->itemData(index).toString();
    if (path.isEmpty()) {
        layout_ = {};
        name_->clear();
        ShowCells();
        return;
    }
    LoadedLayout loaded = LoadLayoutFile(path.toStdString());
    // A file that cannot be loaded changes nothing: the layout being edited, its names and its
    // list stay.
    if (!loaded.layout) {
        Say(FromUtf8(loaded.error));
        return;
    }
    layout_ = *loaded.layout;
    // The file name without its last suffix becomes the name to save under, so one's own layout is
    // saved again under the name it came from.
    id_->setText(QFileInfo(path).completeBaseName());
    name_->setText(FromUtf8(layout_.name));
    ShowCells();
    Say(QStringLiteral("%1 cells from %2").arg(layout_.cells.size()).arg(path));
}

void LayoutEditor::PressChord()
{
    if (windows_ == nullptr || pressing_)
        return;
    // Set until a chord arrives, so that a second click on the button does not start listening
    // twice.
    pressing_ = true;
    windows_->ListenToChords(this, [this](int code) { ChordPressed(code); });
    Say(QStringLiteral("Press the chord on the chord keys"));
}

void LayoutEditor::ChordPressed(int code)
{
    // One chord ends the listening, so that the next ones can type into the key-string field,
    // which gets the focus below. The chord is written into its field as keys, where SetCell reads
    // it just as if it had been typed.
    pressing_ = false;
    windows_->StopListening(this);
    chord_->setText(FromUtf8(ChordKeys(code)));
    Say(QStringLiteral("Chord ") + chord_->text());
    ShowChartOf(ConstChordRow(code));
    keyString_->setFocus();
}

void LayoutEditor::SetCell()
{
    // The cell as a line of the file, read by the file's own reader.
    const std::string line = chord_->text().trimmed().toStdString() + " " +
                             column_->currentText().toStdString() + " \"" + keyString_->text().toStdString() + "\"";
    // Going through the file's reader means that a cell is refused here for the same reasons as in
    // a file, with the reader's own words. On a fault layout_ is not touched.
    const LayoutReading reading = ReadLayoutText(line, "cell");
    if (!reading.layout) {
        Say(QStringLiteral("Not set: ") + FromUtf8(reading.fault->what));
        return;
    }
    const LayoutCellChange& cell = reading.layout->cells.front();
    auto& cells = layout_.cells;
    // Row and column together identify a cell. Setting the same chord in the same column again
    // replaces the cell where it stands and keeps the order; another column of that chord is a
    // cell of its own and goes to the end.
    const auto same = std::find_if(cells.begin(), cells.end(), [&](const LayoutCellChange& given) {
        return given.row == cell.row && given.column == cell.column;
    });
    if (same != cells.end())
        *same = cell;
    else
        cells.push_back(cell);
    ShowCells();
    ShowChartOf(cell.row);
    Say(QStringLiteral("Set: ") + FromUtf8(CellLine(cell)));
}

void LayoutEditor::RemoveCell()
{
    const int index = cells_->currentRow();
    // The current row is -1 when no line is chosen, as in an empty list.
    if (index < 0 || index >= int(layout_.cells.size()))
        return;
    // Taken before the erase, since the chart to show afterwards is found by the row of the cell
    // that is then gone.
    const int row = layout_.cells[std::size_t(index)].row;
    layout_.cells.erase(layout_.cells.begin() + index);
    ShowCells();
    ShowChartOf(row);
    Say(QStringLiteral("Removed"));
}

void LayoutEditor::Save()
{
    // The name field reaches layout_ only here; until then an edited name is just text in the
    // field.
    layout_.name = name_->text().trimmed().toStdString();
    std::string error;
    const std::string path = SaveOwnLayout(id_->text().trimmed().toStdString(), layout_, error);
    // An empty path is how SaveOwnLayout tells of failure, with the reason in error.
    if (path.empty()) {
        Say(QStringLiteral("Not saved: ") + FromUtf8(error));
        return;
    }
    // What was written is what the program will read.
    const LoadedLayout again = LoadLayoutFile(path);
    Say(again.layout ? QStringLiteral("Saved as %1; choose %2 in the settings window's Layout list")
                           .arg(FromUtf8(path), id_->text().trimmed())
                     : QStringLiteral("Saved, but it reads back wrong: ") + FromUtf8(again.error));
}

void LayoutEditor::ShowCells()
{
    cells_->clear();
    for (const LayoutCellChange& cell : layout_.cells)
        cells_->addItem(FromUtf8(CellLine(cell)));
}

void LayoutEditor::ShowChartOf(int row)
{
    // Drawn with the layout being edited, then the one in use is put back:
    // the engine's tables, built at start, never change here.
    const std::shared_ptr<const ChordLayout> inUse = SharedLayoutInUse();
    // The pictures draw whatever layout is in use, so a copy of the edited one is put there for
    // the drawing. UseLayout(inUse) has to follow on every path out of the loop.
    UseLayout(std::make_shared<const ChordLayout>(layout_));
    QImage image;
    for (const assets::Picture& picture : assets::AllPictures())
        if (std::string_view(picture.fileName) == ChartOfRow(row)) {
            // A picture that cannot be drawn must not skip putting the layout back. The image then
            // stays null, and the chart is left blank instead of showing an older drawing.
            try {
                image = picture.draw();
            } catch (const std::exception&) {
            }
        }
    UseLayout(inUse);
    chart_->setPixmap(QPixmap::fromImage(image));
}

void LayoutEditor::Say(const QString& line)
{
    outcome_->setText(line);
    Announce(line);
}

QWidget* OpenLayoutEditor(ProgramWindows* windows)
{
    // The QPointer turns null when the closed editor is deleted, so at most one is open at a time.
    // While one is open, the windows argument of a further call is not used.
    static QPointer<LayoutEditor> open;
    if (open) {
        BringToFront(open);
        return open;
    }
    open = new LayoutEditor(windows);
    if (windows != nullptr)
        windows->AddShortcuts(open);
    BringToFront(open);
    return open;
}

}  // namespace drev
