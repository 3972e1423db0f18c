#include "platform/typer/qt_typer.h"

#include "engine/text/cp1252.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <array>
#include <utility>

namespace drev {
namespace {

QPointer<QWidget>& TypingArea() {
    static QPointer<QWidget> area;
    return area;
}

// Hands each posted key event to the typing area while a window of the
// program is active, else to whichever widget has the focus when the event
// loop gets to it. A key typed so is text for that widget, never one of
// the program's own shortcuts (a practised Ctrl+Q quits nothing): Qt asks
// for a shortcut override before it delivers a key press it did not get
// from the window system, and the relay answers that one itself.
class FocusRelay final : public QObject {
public:
    FocusRelay() { qApp->installEventFilter(this); }

    bool event(QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::event(event);
        QWidget* target = QApplication::focusWidget();
        if (TypingArea() && QApplication::activeWindow() != nullptr) target = TypingArea();
        delivering_ = true;
        if (target != nullptr) QCoreApplication::sendEvent(target, event);
        delivering_ = false;
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (delivering_ && event->type() == QEvent::ShortcutOverride) {
            event->accept();  // the widget takes the key: no shortcut
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool delivering_ = false;
};

// `extra` holds modifiers that belong to the key itself. They are added to held_ for that key's
// press and release only and are not stored, so they do not leak into the next key.
struct QtKey {
    int key;
    QString text;
    Qt::KeyboardModifiers extra = Qt::NoModifier;
};

// Searches the table from the start; a key without a row gives Qt::Key_unknown and no text. The
// array size must grow with each new row: too small does not compile, too large adds zeroed rows.
QtKey NamedQtKey(NamedKey key) {
    static const std::array<std::pair<NamedKey, QtKey>, 35> Keys = {{
        {NamedKey::BS, {Qt::Key_Backspace, "\b"}},   {NamedKey::TAB, {Qt::Key_Tab, "\t"}},
        {NamedKey::ENTER, {Qt::Key_Return, "\r"}},   {NamedKey::ESC, {Qt::Key_Escape, "\x1b"}},
        {NamedKey::INSERT, {Qt::Key_Insert, {}}},    {NamedKey::DEL, {Qt::Key_Delete, "\x7f"}},
        {NamedKey::HOME, {Qt::Key_Home, {}}},        {NamedKey::END, {Qt::Key_End, {}}},
        {NamedKey::PGUP, {Qt::Key_PageUp, {}}},      {NamedKey::PGDN, {Qt::Key_PageDown, {}}},
        {NamedKey::LEFT, {Qt::Key_Left, {}}},        {NamedKey::UP, {Qt::Key_Up, {}}},
        {NamedKey::RIGHT, {Qt::Key_Right, {}}},      {NamedKey::DOWN, {Qt::Key_Down, {}}},
        {NamedKey::F1, {Qt::Key_F1, {}}},            {NamedKey::F2, {Qt::Key_F2, {}}},
        {NamedKey::F3, {Qt::Key_F3, {}}},            {NamedKey::F4, {Qt::Key_F4, {}}},
        {NamedKey::F5, {Qt::Key_F5, {}}},            {NamedKey::F6, {Qt::Key_F6, {}}},
        {NamedKey::F7, {Qt::Key_F7, {}}},            {NamedKey::F8, {Qt::Key_F8, {}}},
        {NamedKey::F9, {Qt::Key_F9, {}}},            {NamedKey::F10, {Qt::Key_F10, {}}},
        {NamedKey::F11, {Qt::Key_F11, {}}},          {NamedKey::F12, {Qt::Key_F12, {}}},
        {NamedKey::F13, {Qt::Key_F13, {}}},          {NamedKey::F14, {Qt::Key_F14, {}}},
        {NamedKey::F15, {Qt::Key_F15, {}}},          {NamedKey::F16, {Qt::Key_F16, {}}},
        {NamedKey::HELP, {Qt::Key_Help, {}}},        {NamedKey::NUMLOCK, {Qt::Key_NumLock, {}}},
        {NamedKey::SCROLLLOCK, {Qt::Key_ScrollLock, {}}}, {NamedKey::PRTSC, {Qt::Key_Print, {}}},
        {NamedKey::CLEAR, {Qt::Key_Clear, {}, Qt::KeypadModifier}},
    }};
    for (const auto& [named, qtKey] : Keys)
        if (named == key) return qtKey;
    return {Qt::Key_unknown, {}};
}

// A character as a keyboard sends it: the key is the character's upper-case
// code (Qt::Key_A for "a" and "A", Qt::Key_Udiaeresis for "ü"), a capital
// comes with Shift, and control characters are their keys.
QtKey CharacterQtKey(char32_t codePoint, Qt::KeyboardModifiers held) {
    // The cast keeps only 16 bits. That is enough here, since the caller passes characters of
    // CP1252 or U+FFFD, which all lie below 0x10000.
    const QChar character(static_cast<char16_t>(codePoint));
    switch (codePoint) {
    case U'\b': return {Qt::Key_Backspace, "\b"};
    case U'\t': return {Qt::Key_Tab, "\t"};
    case U'\n':
    case U'\r': return {Qt::Key_Return, "\r"};
    case 0x1B: return {Qt::Key_Escape, "\x1b"};
    case 0x7F: return {Qt::Key_Delete, "\x7f"};
    default: break;
    }
    // The remaining control characters have no key of their own, but the text still carries the
    // character.
    if (codePoint < 0x20) return {Qt::Key_unknown, QString(character)};
    // "a" gives key 0x41 with the text "a"; "A" gives the same key with the text "A", plus Shift
    // from the next line.
    QtKey qtKey{character.toUpper().unicode(), QString(character)};
    if (character.isUpper()) qtKey.extra = Qt::ShiftModifier;
    // Ctrl with a letter gives its control character, as on a real keyboard.
    const char16_t upper = character.toUpper().unicode();
    // The test uses the upper-case form, so "c" and "C" act alike: 'C' - 'A' + 1 = 3, the text
    // "\x03". Only the text changes; the key stays Qt::Key_C.
    if ((held & Qt::ControlModifier) && upper >= u'A' && upper <= u'Z')
        qtKey.text = QString(QChar(static_cast<char16_t>(upper - u'A' + 1)));
    return qtKey;
}

// Indexed by the numeric value of KeyAction::modifier, so the rows must stay in the order of the
// Modifier enumerators.
constexpr std::array<std::pair<int, Qt::KeyboardModifier>, 3> ModifierKeys = {{
    {Qt::Key_Shift, Qt::ShiftModifier},
    {Qt::Key_Control, Qt::ControlModifier},
    {Qt::Key_Alt, Qt::AltModifier},
}};

}  // namespace

void SetTypingArea(QWidget* area) { TypingArea() = area; }

// The dynamic type is the mark, and TypedKeyEvent::clone() keeps it, so a cloned event is
// recognised as well.
bool IsTypedByThisProgram(const QEvent& event) { return dynamic_cast<const TypedKeyEvent*>(&event) != nullptr; }

QtTyper::QtTyper() : relay_(std::make_unique<FocusRelay>()) {}

// Events still queued vanish with the relay, because Qt removes an object's posted events when it
// is destroyed.
QtTyper::~QtTyper() = default;

void QtTyper::Perform(const KeyActions& actions) {
    for (const KeyAction& action : actions) {
        const auto& [modifierKey, modifierFlag] = ModifierKeys[static_cast<std::size_t>(action.modifier)];
        switch (action.kind) {
        // A modifier key's event is made with the state before it, as the
        // platforms do; QKeyEvent::modifiers() then tells the state after.
        case KeyAction::Kind::ModifierDown:
            Post(QEvent::KeyPress, modifierKey, held_, {});
            held_ |= modifierFlag;
            break;
        case KeyAction::Kind::ModifierUp:
            Post(QEvent::KeyRelease, modifierKey, held_, {});
            held_ &= ~Qt::KeyboardModifiers(modifierFlag);
            break;
        case KeyAction::Kind::PressKey: {
            const QtKey qtKey = NamedQtKey(action.key);
            Post(QEvent::KeyPress, qtKey.key, held_ | qtKey.extra, qtKey.text);
            Post(QEvent::KeyRelease, qtKey.key, held_ | qtKey.extra, qtKey.text);
            break;
        }
        case KeyAction::Kind::TypeChar: {
            const QtKey qtKey =
                CharacterQtKey(action.character, held_);
            Post(QEvent::KeyPress, qtKey.key, held_ | qtKey.extra, qtKey.text);
            Post(QEvent::KeyRelease, qtKey.key, held_ | qtKey.extra, qtKey.text);
            break;
        }
        }
    }
}

void QtTyper::Post(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                   const QString& text) {
    // postEvent takes ownership of the event, so it must come from the heap and must not be
    // deleted here.
    QCoreApplication::postEvent(relay_.get(), new TypedKeyEvent(type, key, modifiers, text));
}

}  // namespace drev
