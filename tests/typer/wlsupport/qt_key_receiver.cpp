// A Qt application that records what it is typed, for tests of the
// typers: a window titled TITLE whose line edit has the focus.
//
//   qt_key_receiver TITLE LOG TEXT
//
// LOG gets a line "focus" once the window is active, then one line per key
// event as the X11 key recorder writes them: the modifiers held ("S-",
// "C-", "A-") and the keysym, a printable one as its character, a release
// as "~" and the name ("S-C-Left", "~Left", "Shift_L"); auto-repeat as
// "repeat S-a". Whenever the modifiers the application believes held
// change, a line "mods S-C-" ("mods none"). TEXT holds the line edit's
// text, in UTF-8, soon after it changes.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSaveFile>
#include <QTimer>

#include <xkbcommon/xkbcommon.h>

#include <string>

namespace {

QFile* logFile = nullptr;

void Log(const std::string& line) {
    logFile->write((line + "\n").c_str());
    logFile->flush();
}

std::string Prefix(quint32 xkbMask) {
    std::string prefix;
    if (xkbMask & 1u) prefix += "S-";
    if (xkbMask & 4u) prefix += "C-";
    if (xkbMask & 8u) prefix += "A-";
    return prefix;
}

std::string Prefix(Qt::KeyboardModifiers modifiers) {
    std::string prefix;
    if (modifiers & Qt::ShiftModifier) prefix += "S-";
    if (modifiers & Qt::ControlModifier) prefix += "C-";
    if (modifiers & Qt::AltModifier) prefix += "A-";
    return prefix.empty() ? "none" : prefix;
}

std::string KeysymToken(xkb_keysym_t keysym) {
    const char32_t character = xkb_keysym_to_utf32(keysym);
    if (character > 0x20 && character != 0x7F) {
        char utf8[8];
        xkb_keysym_to_utf8(keysym, utf8, sizeof utf8);
        return utf8;
    }
    char name[64];
    xkb_keysym_get_name(keysym, name, sizeof name);
    return name;
}

class RecordingLineEdit : public QLineEdit {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            const std::string name = KeysymToken(key->nativeVirtualKey());
            if (event->type() == QEvent::KeyRelease) {
                if (!key->isAutoRepeat()) Log("~" + name);
            } else {
                Log((key->isAutoRepeat() ? "repeat " : "") + Prefix(key->nativeModifiers()) + name);
            }
        }
        return QLineEdit::event(event);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (isActiveWindow()) Log("focus");
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: qt_key_receiver TITLE LOG TEXT\n");
        return 2;
    }
    QFile log(QString::fromLocal8Bit(argv[2]));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return 1;
    logFile = &log;
    const QString textPath = QString::fromLocal8Bit(argv[3]);

    RecordingLineEdit edit;
    edit.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    edit.resize(400, 40);
    // The text is written 20 ms after it changes, once for all the
    // changes meanwhile: writing a long line at every key would make this
    // program, not the typer, the slow one.
    QTimer textWrite;
    textWrite.setSingleShot(true);
    textWrite.setInterval(20);
    QObject::connect(&textWrite, &QTimer::timeout, [&textPath, &edit] {
        QSaveFile file(textPath);  // the test never reads half a text
        if (file.open(QIODevice::WriteOnly)) {
            file.write(edit.text().toUtf8());
            file.commit();
        }
    });
    QObject::connect(&edit, &QLineEdit::textChanged, [&textWrite] {
        if (!textWrite.isActive()) textWrite.start();
    });

    Qt::KeyboardModifiers believed = QGuiApplication::queryKeyboardModifiers();
    Log("mods " + Prefix(believed));
    QTimer modifiers;
    QObject::connect(&modifiers, &QTimer::timeout, [&believed] {
        const Qt::KeyboardModifiers now = QGuiApplication::queryKeyboardModifiers();
        if (now != believed) Log("mods " + Prefix(believed = now));
    });
    modifiers.start(10);

    edit.show();
    edit.activateWindow();
    edit.setFocus();
    return app.exec();
}
