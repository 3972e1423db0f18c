// A Qt application that receives typed text as a user's would: a
// QLineEdit in a window titled TITLE. Each line ended with Enter is
// appended to FILE as UTF-8, and the line edit is emptied. "[focus]" is
// written whenever the application reads that its window got the X input
// focus: keys that a test types after that reach the line edit. (Qt's own
// focus signals come late or not at all when the focus leaves and comes
// back quickly.)
//
//   qt_line_receiver TITLE FILE
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include <xcb/xcb.h>

#include <cstdio>
#include <functional>

namespace {

class FocusInWatcher : public QAbstractNativeEventFilter {
public:
    explicit FocusInWatcher(std::function<void()> onFocusIn) : onFocusIn_(std::move(onFocusIn)) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t" &&
            (static_cast<xcb_generic_event_t*>(message)->response_type & 0x7F) == XCB_FOCUS_IN)
            onFocusIn_();
        return false;
    }

private:
    std::function<void()> onFocusIn_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: qt_line_receiver TITLE FILE\n");
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return 1;
    auto writeLine = [&](const QByteArray& line) { out.write(line + '\n'); };

    QLineEdit edit;
    edit.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    edit.resize(600, 40);
    QObject::connect(&edit, &QLineEdit::returnPressed, [&] {
        writeLine(edit.text().toUtf8());
        edit.clear();
    });
    FocusInWatcher focusIn([&] { writeLine("[focus]"); });
    app.installNativeEventFilter(&focusIn);
    edit.show();
    return app.exec();
}
