#include "windows/program_windows.h"

#include "windows/KEYS.h"
#include "windows/KEYS10.h"
#include "windows/KEYS11.h"
#include "windows/KEYS2.h"
#include "windows/KEYS3.h"
#include "windows/KEYS4.h"
#include "windows/KEYS5.h"
#include "windows/KEYS6.h"
#include "windows/KEYS7.h"
#include "windows/KEYS8.h"
#include "windows/KEYS9.h"
#include "windows/accessibility/accessibility.h"
#include "windows/widgets/keyboard_use.h"
#include "windows/learn_window.h"
#include "windows/widgets/picture_window.h"

#include <QApplication>
#include <QIcon>
#include <QShortcut>

namespace drev {

namespace {

using Opener = QWidget* (*)(ProgramWindows&);

// The caller need not delete the window: SetUpWindow makes it delete itself on closing, which also
// clears the QPointer in open_.
QWidget* OpenPicture(const PictureWindowLayout& layout)
{
    auto* window = new PictureWindow(layout);
    window->show();
    return window;
}

// How each window is created and shown, by form number.
const std::array<Opener, 12> Openers = {
    nullptr,
    [](ProgramWindows& w) -> QWidget* { return OpenForm1(w); },
    [](ProgramWindows& w) -> QWidget* { return OpenForm2(w); },
    [](ProgramWindows&) { return OpenPicture(Form3Picture); },
    [](ProgramWindows&) { return OpenPicture(Form4Picture); },
    [](ProgramWindows& w) -> QWidget* { return OpenForm5(w); },
    [](ProgramWindows&) { return OpenPicture(Form6Picture); },
    [](ProgramWindows&) { return OpenPicture(Form7Picture); },
    [](ProgramWindows&) { return OpenPicture(Form8Picture); },
    [](ProgramWindows&) { return OpenPicture(Form9Picture); },
    [](ProgramWindows& w) -> QWidget* { return OpenForm10(w); },
    [](ProgramWindows&) { return OpenPicture(Form11Picture); },
};

}  // namespace

ProgramWindows::ProgramWindows(const Services& services)
    : engine(services.engine),
      port(services.port),
      strips(services.strips),
      catcher(services.catcher),
      source(services.source),
      wiring(services.wiring),
      typingElsewhere(services.typingElsewhere),
      afterTick(services.afterTick),
      choices_(services.choices)
{
    InstallAccessibleInterfaces();
    catcher.catching = [this] { return learnWindow_ != nullptr && learnWindow_->isActiveWindow(); };
}

// The trainer's window puts the engine's modes back when it is left; the
// engine outlives these windows but not the toolkit, which may deactivate
// a window as it ends: the trainer goes with these windows. The catcher
// outlives them too.
ProgramWindows::~ProgramWindows()
{
    delete learnWindow_.data();
    catcher.catching = nullptr;
}

QWidget* ProgramWindows::Find(FormId form) const
{
    // A closed window lingers until its deferred deletion; it counts as closed.
    QWidget* window = open_[static_cast<std::size_t>(form)].data();
    return window != nullptr && window->isVisible() ? window : nullptr;
}

QWidget* ProgramWindows::Open(FormId form)
{
    if (QWidget* window = Find(form)) {
        BringToFront(window);
        return window;
    }
    const auto number = static_cast<std::size_t>(form);
    QWidget* window = Openers[number](*this);
    open_[number] = window;
    AddShortcuts(window, form != FormId::Form1 && form != FormId::Form5);
    return window;
}

void ProgramWindows::AddShortcuts(QWidget* window, bool escapeCloses)
{
    window->setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));
    if (escapeCloses)
        CloseOnEscape(window);
    auto* learn = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), window);
    QObject::connect(learn, &QShortcut::activated, window, [this] { OpenLearnWindow(*this); });
    // By key sequence, not by the platform's standard keys: on some desktops
    // QKeySequence::Quit and Preferences are empty.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
    QObject::connect(quit, &QShortcut::activated, qApp, [] { QCoreApplication::quit(); });
    auto* settings = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), window);
    QObject::connect(settings, &QShortcut::activated, window, [this] { OpenSettings(); });
}

bool ProgramWindows::UseBrailleTable(const std::string& table)
{
    const bool switched = choices_.UseBrailleTable(table);
    // A tick, which changes nothing at rest, lets the source hear that
    // space, Backspace and Enter are now the engine's or no longer
    // (keyboard:x11 grabs them after a tick).
    if (switched)
        SwitchesChanged();
    return switched;
}

// Not while the trainer is open, whose lessons were made for the layout it
// started with.
bool ProgramWindows::UseLayout(const std::string& layout)
{
    return learnWindow_ == nullptr && choices_.UseLayout(layout);
}

void ProgramWindows::ListenToChords(QObject* window, std::function<void(int code)> heard)
{
    chordListeners_.push_back({window, std::move(heard)});
}

void ProgramWindows::StopListening(QObject* window)
{
    std::erase_if(chordListeners_, [window](const ChordListener& listener) { return listener.window == window; });
}

void ProgramWindows::ChordActedOn(int code)
{
    std::erase_if(chordListeners_, [](const ChordListener& listener) { return listener.window == nullptr; });
    if (chordListeners_.empty())
        return;
    // A copy: the listener may stop listening as it hears.
    const std::function<void(int code)> heard = chordListeners_.back().heard;
    heard(code);
}

void ProgramWindows::SwitchesChanged()
{
    // The cast relies on this slot being filled only with what OpenForm1 returned.
    if (auto* main = static_cast<Form1*>(Find(FormId::Form1)))
        main->WakePolling();
}

void BringToFront(QWidget* window)
{
    // Clears just the minimized bit, so a maximized window comes back maximized; show() alone
    // would leave it minimized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    if (!window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        window->activateWindow();
}

}  // namespace drev
