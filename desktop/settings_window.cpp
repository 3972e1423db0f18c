/*
 * Builds the settings window and carries each change from its control to the settings file. The
 * constructor fills the controls from the file first and connects their signals afterwards, so
 * showing the saved values writes nothing. A changed setting goes through Save, which writes its
 * key, asks ApplyNow whether the running program could take the value at once, and has Say show
 * and announce the outcome. Each handler remembers the last saved state and puts its control back
 * when the write fails. Start at login goes its own way, through the autostart entry instead of
 * the settings file.
 */
#include "desktop/settings_window.h"

#include "windows/accessibility/accessibility.h"
#include "windows/accessibility/announcer.h"
#include "desktop/autostart_entry.h"
#include "windows/widgets/keyboard_use.h"
#include "desktop/layout_editor.h"
#include "platform/layouts/layout_files.h"
#include "platform/braille/louis_table.h"
#include "options/settings_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <string_view>
#include <utility>
#include <vector>

namespace drev {

namespace {

// One entry of a drop-down list. The box keeps value as the item's data and looks a saved setting
// up by it, so words can be changed without touching anyone's settings file.
struct Choice {
    QString value;  // as the settings file writes it
    QString words;
};

// The ports in words, with what each needs; the devices present follow.
std::vector<Choice> PortChoices()
{
    // These six come first whatever the machine has, and the count below depends on there being
    // exactly six. The first, auto, is the one shown when the file names no port.
    std::vector<Choice> choices{
        {"auto", "A chord keyboard on the parallel port if there is one, otherwise the practice keys (auto)"},
        {"simulated", "Practice keys F D S / J K L, typing into this program's windows only (simulated)"},
        {"keyboard", "Keys F D S / J K L of the PC keyboard, typing into every application (keyboard)"},
        {"keyboard:x11", "Keys F D S / J K L of every keyboard of an X11 session, through the X server; "
                         "needs nothing more (keyboard:x11)"},
        {"keyboard:evdev", "Keys F D S / J K L of every keyboard in /dev/input, on Wayland and the console; "
                           "needs membership of the group input (keyboard:evdev)"},
        {"direct", "A chord keyboard on the I/O ports 0x378 to 0x37A; needs root (direct)"},
    };
    const QDir dev(QStringLiteral("/dev"));
    // Device nodes are neither plain files nor folders, so only the System filter lists them. A
    // node /dev/parport0 becomes the value ppdev:/dev/parport0.
    for (const QString& name : dev.entryList({QStringLiteral("parport*")}, QDir::System)) {
        const QFileInfo port(dev.filePath(name));
        // Tested for the user running the program at the moment the list is built; a later change
        // of group shows only when the window is built again.
        const QString access = port.isWritable() ? QStringLiteral("you may use it")
                                                 : QStringLiteral("needs membership of the group lp");
        choices.push_back({"ppdev:" + port.filePath(),
                           "A chord keyboard on the parallel port " + port.filePath() + ", present; " + access});
    }
    // Still six means that the loop found no parallel port, and only then is the plain ppdev
    // offered. With one port present the size is 7 and this is skipped. A fixed entry added or
    // removed above needs this number changed with it.
    if (choices.size() == 6)
        choices.push_back({"ppdev", "A chord keyboard on the parallel port /dev/parport0, not present now; "
                                    "needs membership of the group lp (ppdev)"});
    const QDir byId(QStringLiteral("/dev/input/by-id"));
    // The pattern takes the event interfaces, such as usb-Pad-event-joystick, and leaves out names
    // without -event- in them, such as usb-Pad-mouse. The by-id name is what gets saved, since the
    // numbers of /dev/input/event* can change from one start of the system to the next.
    for (const QString& name : byId.entryList({QStringLiteral("*-event-*")}, QDir::System)) {
        const QFileInfo device(byId.filePath(name));
        const QString access = device.isReadable() ? QStringLiteral("you may read it")
                                                   : QStringLiteral("needs the udev rule of the README");
        // The evdev: prefix is what IsInputDevice looks for to open the line for the chord keys.
        choices.push_back({"evdev:" + device.filePath(),
                           "The input device " + name + " as a chord pad, present; " + access});
    }
    return choices;
}

// The same list on every machine, unlike the ports. The first entry is the one shown when the file
// has no typer, so auto has to stay first.
const std::vector<Choice> TyperChoices{
    {"auto", "Chosen at start: this program's windows with the practice keys, otherwise every application (auto)"},
    {"xtest", "Every application of an X11 session, through the X server (xtest)"},
    {"uinput", "Every application, through a virtual keyboard; needs access to /dev/uinput (uinput)"},
    {"wayland", "Every application of a Wayland compositor that offers a virtual keyboard, such as sway (wayland)"},
    {"qt", "Only this program's own windows (qt)"},
};

std::vector<Choice> ToggleKeyChoices()
{
    std::vector<Choice> choices;
    // The names are passed with their lengths, so they need no terminating zero. The order of
    // ToggleKeys is kept, and its first key is the one shown when the file names none.
    for (const ToggleKey& key : ToggleKeys)
        choices.push_back({QString::fromUtf8(key.name.data(), static_cast<qsizetype>(key.name.size())),
                           QString::fromUtf8(key.shown.data(), static_cast<qsizetype>(key.shown.size()))});
    return choices;
}

// The Braille mode's tables: the program's own first (no value), then
// liblouis's that serve for six keys, by language, with their grade.
std::vector<Choice> BrailleTableChoices()
{
    // The empty value stands for no table named: choosing it makes WriteSetting remove the key
    // instead of storing an empty one.
    std::vector<Choice> choices{
        {"", "The program's own English table, grade 1, as the charts show it (no table named)"}};
    for (const BrailleTableInfo& table : BrailleTables()) {
        // Builds the words from the parts that are there. Language German, kind grade 2, shown
        // text X and name de.ctb give "German, grade 2: X (de.ctb)"; with only the name it is
        // "de.ctb (de.ctb)".
        QString words = QString::fromStdString(table.language.empty() ? table.name : table.language);
        if (!table.kind.empty()) words += QStringLiteral(", ") + QString::fromStdString(table.kind);
        if (!table.shown.empty()) words += QStringLiteral(": ") + QString::fromStdString(table.shown);
        choices.push_back({QString::fromStdString(table.name), words + " (" + QString::fromStdString(table.name) + ")"});
    }
    return choices;
}

// A table the program could not open at its next start is not saved.
std::string BrailleTableProblem(const std::string& table)
{
    // Opens the table just to learn its error; an empty answer means that the choice may be saved.
    // The empty value is the program's own table, so there is nothing to open.
    return table.empty() ? std::string() : LouisTable::Open(table).error;
}

// The layouts: the built-in one first (no value), then the user's own and
// the shipped ones, by the name their file gives.
std::vector<Choice> LayoutChoices()
{
    std::vector<Choice> choices{{"", "The built-in layout, as the charts show it (no layout named)"}};
    // The id is saved and the name is only shown. A shipped layout reads "Name, shipped with the
    // program (id)", and one of the user's "Name, your own in FOLDER (id)", which tells two
    // layouts of the same name apart.
    for (const LayoutEntry& layout : AvailableLayouts())
        choices.push_back({QString::fromStdString(layout.id),
                           QString::fromStdString(layout.name) +
                               (layout.shipped ? QStringLiteral(", shipped with the program (")
                                               : QStringLiteral(", your own in ") +
                                                     QString::fromStdString(UserLayoutFolder()) +
                                                     QStringLiteral(" (")) +
                               QString::fromStdString(layout.id) + QStringLiteral(")")});
    return choices;
}

// A layout the program could not read at its next start is not saved.
std::string LayoutProblem(const std::string& layout)
{
    // Loads the layout and keeps only the error; empty means that it may be saved. No layout named
    // is the built-in one, which needs no file.
    return layout.empty() ? std::string() : LoadNamedLayout(layout).error;
}

// An on/off setting as a check box: checked is onValue, and the file's
// absence is the program's default.
struct Switch {
    const char* name;
    const char* key;
    QString label;
    QString description;
    // The exact texts written to the file. They differ between settings, on and off for one, true
    // and false for another, so the handler takes them from here.
    const char* onValue;
    const char* offValue;
    // Shown when the file has no value for the key, or one that SettingProblem rejects.
    bool byDefault;
};

const Switch Switches[] = {
    {"SayTyped", "say-typed", QStringLiteral("Sa&y what each chord typed through the screen reader"),
     QStringLiteral("Speaks the character or key each chord typed. Switch it off when the screen reader "
                    "already echoes each character typed, so that nothing is said twice"),
     "on", "off", true},
    {"Learn", "learn", QStringLiteral("Open the chord t&rainer when DREV Keyboard starts"),
     QStringLiteral("Opens the lessons that say each chord's keys and whether it was right; "
                    "choose it while you are learning the chords"),
     "true", "false", false},
};

// Tests the start of the value, so evdev:/dev/input/by-id/... counts as an input device while
// keyboard:evdev, the PC keyboards, does not.
bool IsInputDevice(const QString& port) { return port.startsWith(QStringLiteral("evdev:")); }

// The settings the running program takes at once, by key: each says
// whether it could.
using TakeSetting = bool (*)(ProgramWindows& windows, const std::string& value);
// A key that is missing here waits for the next start, and so does a key whose function returns
// false. The functions are called only from ApplyNow, after the value has been written, with a
// windows pointer that is not null.
const std::pair<std::string_view, TakeSetting> TakenAtOnce[] = {
    {"say-typed", [](ProgramWindows& windows, const std::string& value) { return windows.SayTyped(value == "on"); }},
    {"braille-table",
     [](ProgramWindows& windows, const std::string& value) { return windows.UseBrailleTable(value); }},
    {"layout", [](ProgramWindows& windows, const std::string& value) { return windows.UseLayout(value); }},
    {"toggle-key",
     [](ProgramWindows& windows, const std::string& value) {
         const std::optional<ToggleKey> toggle = FindToggleKey(value);
         // The order matters: the source and the found key are both tested before either is used.
         // Without a source, or with a name that matches no toggle key, the answer is false and
         // the user hears that the change waits for the next start.
         return windows.source != nullptr && toggle && windows.source->SetToggleKey(*toggle);
     }},
};

}  // namespace

// Builds the controls from top to bottom. Their handlers call Say, which needs outcome_, and that
// label is made near the end; so nothing before it may set off a handler, and each control gets
// its first value before its signal is connected.
SettingsWindow::SettingsWindow(ProgramWindows* windows, std::string settingsPath, std::string program,
                               QWidget* parent)
    : QWidget(parent), windows_(windows), settingsPath_(std::move(settingsPath)), program_(std::move(program))
{
    setObjectName(QStringLiteral("Settings"));
    setWindowTitle(QStringLiteral("DREV Keyboard settings"));
    // A dialog to screen readers, also when --settings opens it alone.
    setWindowFlag(Qt::Dialog);
    InstallAccessibleInterfaces();
    setAccessibleDescription(QStringLiteral("Each choice is saved as it is made; Escape closes the window"));
    // Closing deletes the window, which also empties the pointer in OpenSettingsWindow, so that
    // the next call builds a new window with the file and devices read afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    struct Row {
        const char* name;
        const char* key;
        QString label;
        QString description;
        std::vector<Choice> choices;
        // What is wrong with a choice, so that it is not saved; may be null.
        std::string (*problem)(const std::string& value) = nullptr;
    };
    // Port has to stay the first row: the loop below takes the first box it makes as the port box
    // and hangs the line for the chord keys on it.
    const Row rows[] = {
        {"Port", "port", "&Chord keys:", "Where the six chord keys are, and where their chords type", PortChoices()},
        {"Typer", "typer", "&Typing into:", "Where the typed keys go", TyperChoices},
        {"ToggleKey", "toggle-key", "&Switch chord keys on and off with:",
         "The key that lets the PC keys type their own letters for a while", ToggleKeyChoices()},
        {"BrailleTable", "braille-table", "&Braille table:",
         "The table that reads the cells of the Braille mode: your language's, or a contracted one "
         "(grade 2) if you write contracted Braille",
         BrailleTableChoices(), BrailleTableProblem},
        {"Layout", "layout", "Layo&ut:",
         "What each chord types: the built-in layout, or one with your language's letters, or your own "
         "layout file; the charts and the trainer follow it",
         LayoutChoices(), LayoutProblem},
    };
    QComboBox* port = nullptr;
    for (const Row& row : rows) {
        auto* box = new ChoiceList(this);
        box->setObjectName(QString::fromLatin1(row.name));
        const QString current = QString::fromStdString(SettingValue(settingsPath_, row.key));
        for (const Choice& choice : row.choices) {
            box->addItem(choice.words, choice.value);
            box->setItemData(box->count() - 1, choice.words, Qt::ToolTipRole);
        }
        // The box as wide as its longest choice, none cut off; each choice's
        // tooltip has it whole too.
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // A value written by hand may match none of the choices, for instance a port
        // evdev:/dev/input/event5. It gets an entry of its own, so that the box shows what the
        // file says and not a choice that was never made.
        if (!current.isEmpty() && box->findData(current) < 0)
            box->addItem(current + QStringLiteral(" (as the settings file says)"), current);
        // With no value in the file findData gives -1, unless a choice has the empty value, and
        // max turns that into 0. The first choice of each row must therefore be its default.
        box->setCurrentIndex(std::max(0, box->findData(current)));
        auto* label = new QLabel(row.label, this);
        // The buddy makes the label's Alt+letter move the focus to the box.
        label->setBuddy(box);
        // Takes the mark of the shortcut and the final colon away: "&Chord keys:" becomes "Chord
        // keys". Each label in rows has to end in a character that may be cut off.
        NameWithChoice(box, QString(row.label).remove(QLatin1Char('&')).chopped(1));
        box->setAccessibleDescription(row.description);
        form->addRow(label, box);
        if (port == nullptr) {
            port = box;
            // Called inside the loop so that the line for the keys comes directly below the port,
            // and after the box has its current choice, which decides whether that line starts
            // open.
            AddChordKeysRow(form, port);
        }
        const std::string key = row.key;
        // The activated signal comes only from the user's choosing, so the setCurrentIndex calls
        // in the handler do not start it again. The lambda is mutable because shown, the index
        // last known to be saved, moves on with each successful save.
        connect(box, &QComboBox::activated, this,
                [this, box, key, problem = row.problem, shown = box->currentIndex()]() mutable {
                    const std::string value = box->currentData().toString().toStdString();
                    // The check comes before the write, so a table or layout that fails to open
                    // leaves the file and the running program as they were.
                    if (const std::string wrong = problem != nullptr ? problem(value) : std::string();
                        !wrong.empty()) {
                        // Moving the port box back also sends currentIndexChanged, which the line
                        // for the chord keys follows.
                        box->setCurrentIndex(shown);
                        Say(QStringLiteral("Not saved: ") + QString::fromStdString(wrong));
                        return;
                    }
                    const QString words = box->accessibleName();
                    if (!Save(key, value, words)) {
                        box->setCurrentIndex(shown);  // as the file still says
                        return;
                    }
                    // Only now does the new choice become the one to return to; set any earlier, a
                    // failed write would leave the box on a choice that the file does not have.
                    shown = box->currentIndex();
                });
    }

    // One's own layouts are made in the layout editor.
    auto* editLayout = new QPushButton(QStringLiteral("&Edit a layout..."), this);
    editLayout->setObjectName(QStringLiteral("EditLayout"));
    editLayout->setAccessibleName(QStringLiteral("Edit a layout"));
    editLayout->setAccessibleDescription(
        QStringLiteral("Opens the layout editor: what each chord types, saved as a layout of your own"));
    form->addRow(QString(), editLayout);
    connect(editLayout, &QPushButton::clicked, this, [this] { OpenLayoutEditor(windows_); });

    auto* settle = new QSpinBox(this);
    settle->setObjectName(QStringLiteral("SettleTime"));
    settle->setRange(0, 100);
    settle->setSuffix(QStringLiteral(" µs"));
    const std::string settleValue = SettingValue(settingsPath_, "settle-us");
    // std::stoi throws on text that is not a number, so a value is converted only when it is there
    // and SettingProblem accepts it. Otherwise the box shows 3, and the file keeps its text until
    // the user changes the number.
    settle->setValue(settleValue.empty() || !SettingProblem("settle-us", settleValue).empty()
                         ? 3
                         : std::stoi(settleValue));
    settle->setAccessibleName(QStringLiteral("Settling time on a real port"));
    settle->setAccessibleDescription(
        QStringLiteral("Microseconds to wait after a key line for the return line to rise; 3 unless the wiring is slow"));
    auto* settleLabel = new QLabel(QStringLiteral("Settling time on a real &port:"), this);
    settleLabel->setBuddy(settle);
    form->addRow(settleLabel, settle);
    // Leaving the box also finishes editing: only a changed value is saved.
    connect(settle, &QSpinBox::editingFinished, this, [this, settle, shown = settle->value()]() mutable {
        // Tabbing through the box with 3 still in it ends here, and no settle-us key is written.
        if (settle->value() == shown)
            return;
        // The spin box's text includes its suffix, so 5 is said as "Settling time on a real port:
        // 5 µs", while the file gets only the 5.
        if (!Save("settle-us", std::to_string(settle->value()),
                  settle->accessibleName() + QStringLiteral(": ") + settle->text())) {
            const QSignalBlocker quiet(settle);
            settle->setValue(shown);
            return;
        }
        shown = settle->value();
    });

    for (const Switch& option : Switches) {
        auto* box = new QCheckBox(option.label, this);
        box->setObjectName(QString::fromLatin1(option.name));
        box->setAccessibleName(QString(option.label).remove(QLatin1Char('&')));
        box->setAccessibleDescription(option.description);
        const std::string current = SettingValue(settingsPath_, option.key);
        // For say-typed, a missing key gives a checked box, on a checked one and off an unchecked
        // one. The comparison is of text, since current is a std::string.
        box->setChecked(current.empty() || !SettingProblem(option.key, current).empty() ? option.byDefault
                                                                                         : current == option.onValue);
        layout->addWidget(box);
        const std::string key = option.key;
        connect(box, &QCheckBox::toggled, this,
                [this, box, key, on = option.onValue, off = option.offValue](bool checked) {
                    if (!Save(key, checked ? on : off,
                              box->accessibleName() + (checked ? QStringLiteral(": on") : QStringLiteral(": off")))) {
                        // toggled is sent for changes made by code as well. Without the blocker,
                        // putting the box back would call Save again with the old value.
                        const QSignalBlocker quiet(box);
                        box->setChecked(!checked);
                    }
                });
    }

    auto* atLogin = new QCheckBox(QStringLiteral("Start DREV Keyboard when I &log in"), this);
    atLogin->setObjectName(QStringLiteral("StartAtLogin"));
    atLogin->setAccessibleName(QStringLiteral("Start DREV Keyboard when I log in"));
    atLogin->setAccessibleDescription(QStringLiteral("Writes or removes an entry in ~/.config/autostart that starts "
                                                     "DREV Keyboard with these settings"));
    // Read from the autostart entry itself, not from the settings file, so the box also shows an
    // entry made or removed outside this window.
    atLogin->setChecked(StartsAtLogin());
    layout->addWidget(atLogin);
    connect(atLogin, &QCheckBox::toggled, this, [this, atLogin](bool on) {
        std::string error;
        // Does not pass through Save, as no key is written. The entry starts program_, which is
        // why the constructor asks for an absolute path.
        if (SetStartAtLogin(on, program_, error))
            Say(on ? QStringLiteral("DREV Keyboard now starts when you log in")
                   : QStringLiteral("DREV Keyboard no longer starts when you log in"));
        else {
            // Keeps the put-back from running this handler again, which would try to change the
            // entry a second time.
            const QSignalBlocker quiet(atLogin);
            atLogin->setChecked(!on);
            Say(QString::fromStdString(error));
        }
    });

    // An empty path means that no folder for settings was found; the label then gives the reason
    // instead of a file name.
    auto* where = new QLabel(settingsPath_.empty()
                                 ? QStringLiteral("No settings can be kept: ") + QString::fromStdString(NoHomeProblem()) +
                                       QStringLiteral(".")
                                 : QStringLiteral("The settings are kept in ") + QString::fromStdString(settingsPath_) +
                                       QStringLiteral("; a command-line option overrides its setting for one run."),
                             this);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    where->setObjectName(QStringLiteral("SettingsFile"));
    where->setFocusPolicy(Qt::StrongFocus);
    // The name is what a screen reader says on Tab: the text itself.
    where->setAccessibleName(where->text());
    where->setAccessibleDescription(QStringLiteral("Where the settings are kept"));
    layout->addWidget(where);

    outcome_ = new QLabel(this);
    outcome_->setObjectName(QStringLiteral("Outcome"));
    outcome_->setWordWrap(true);
    layout->addWidget(outcome_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("Close"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleDescription(
        QStringLiteral("Closes the settings window; every choice is already saved"));
    // The Close button has the reject role, so a click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);
}

// The six chord keys of an input device, checked as the command line
// checks them; the line is open only while the port is an input device.
void SettingsWindow::AddChordKeysRow(QFormLayout* form, QComboBox* port)
{
    auto* keys = new QLineEdit(QString::fromStdString(SettingValue(settingsPath_, "keys")), this);
    keys->setObjectName(QStringLiteral("ChordKeys"));
    keys->setPlaceholderText(QStringLiteral("BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5"));
    keys->setAccessibleName(QStringLiteral("Chord keys of the input device"));
    keys->setAccessibleDescription(
        QStringLiteral("Only for an input device as the chord keys: its keys for A, B, C, D, E and F, six Linux "
                       "key names with commas between, such as KEY_F13 or BTN_0, then up to three more for space, "
                       "Backspace and Enter in Braille mode with a table; empty for its first six keys"));
    auto* label = new QLabel(QStringLiteral("Input device's &keys A to F:"), this);
    label->setBuddy(keys);
    form->addRow(label, keys);
    // Opens or closes the line and its label together, by the value of the port now chosen. The
    // text stays in a closed line and is there again when an input device is chosen.
    const auto follow = [keys, label, port] {
        const bool device = IsInputDevice(port->currentData().toString());
        keys->setEnabled(device);
        label->setEnabled(device);
    };
    // The signal reports only later changes, so the first state has to be set by hand.
    follow();
    connect(port, &QComboBox::currentIndexChanged, keys, follow);
    // Leaving the line also finishes editing: only a changed list is saved.
    connect(keys, &QLineEdit::editingFinished, this, [this, keys, shown = keys->text()]() mutable {
        const QString list = keys->text().trimmed();
        if (list == shown)
            return;
        // An empty list skips the check because it is a valid choice: WriteSetting removes the
        // key, and the device's first six keys are used.
        const std::string problem = list.isEmpty() ? std::string() : SettingProblem("keys", list.toStdString());
        if (!problem.empty()) {
            // The rejected text stays in the line, unlike a rejected choice in a box, so that a
            // long list can be corrected instead of typed again. shown still holds the last saved
            // list.
            Say(QStringLiteral("Not saved: ") + QString::fromStdString(problem));
            return;
        }
        if (!Save("keys", list.toStdString(),
                  keys->accessibleName() + QStringLiteral(": ") +
                      (list.isEmpty() ? QStringLiteral("its first six") : list))) {
            keys->setText(shown);
            return;
        }
        // Holds the trimmed text, so spaces added around the same list later do not count as a
        // change.
        shown = list;
    });
}

// words: the setting as it is said, "Switch chord keys on and off with: Pause".
bool SettingsWindow::Save(const std::string& key, const std::string& value, const QString& words)
{
    std::string error;
    // A failed write returns before ApplyNow, so the running program does not take a value that
    // the file lacks.
    if (!WriteSetting(settingsPath_, key, value, error)) {
        Say(QString::fromStdString(error) + QStringLiteral("; the choice is put back"));
        return false;
    }
    // ApplyNow runs while the sentence is put together, and its answer picks the ending, as in
    // "Open the chord trainer when DREV Keyboard starts: on. Saved, it takes effect the next time
    // DREV Keyboard starts". Either way the setting is saved and the result is true.
    Say(words + (ApplyNow(key, value) ? QStringLiteral(". Saved and in effect now")
                                      : QStringLiteral(". Saved, it takes effect the next time DREV Keyboard starts")));
    return true;
}

// Offers a saved value to the running program. False covers three cases alike: no running program,
// a key that is not in TakenAtOnce, and a program that could not take the value now.
bool SettingsWindow::ApplyNow(const std::string& key, const std::string& value)
{
    if (windows_ == nullptr)
        return false;
    for (const auto& [taken, take] : TakenAtOnce)
        if (key == taken)
            return take(*windows_, value);
    return false;
}

// Puts the line in the window for reading and passes the same words to the announcer, so that both
// tell the same outcome.
void SettingsWindow::Say(const QString& line)
{
    outcome_->setText(line);
    Announce(line);
}

QWidget* OpenSettingsWindow(ProgramWindows* windows, const std::string& settingsPath, const std::string& program)
{
    // A QPointer turns null by itself when the window is deleted on closing; a plain pointer would
    // be left dangling here.
    static QPointer<SettingsWindow> open;
    // An open window is reused as it is, with the windows, path and program it was built with.
    if (open) {
        BringToFront(open);
        return open;
    }
    open = new SettingsWindow(windows, settingsPath, program);
    if (windows != nullptr) {
        // The running program's shortcuts need its windows; with none, only Escape is added to
        // close the window.
        windows->AddShortcuts(open);
    } else {  // --settings: the window alone
        open->setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));
        CloseOnEscape(open);
    }
    BringToFront(open);
    return open;
}

}  // namespace drev
