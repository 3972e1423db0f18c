// A Qt window with one line edit that has the focus, for the tests that
// type into real applications: it writes the line's whole text to the
// file named on its command line after every change. Ctrl+F, the usual
// "find" shortcut, inserts "[find]", so that a test sees it arrive.
//   line_edit_receiver FILE
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QShortcut>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("receiver"));
    edit.resize(600, 40);
    QObject::connect(&edit, &QLineEdit::textChanged, [&path](const QString& text) {
        QSaveFile file(path);  // whole or not at all, for a reader polling it
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.toUtf8());
            file.commit();
        }
    });
    QShortcut find(QKeySequence(QStringLiteral("Ctrl+F")), &edit);
    QObject::connect(&find, &QShortcut::activated, [&edit] { edit.insert(QStringLiteral("[find]")); });
    edit.show();
    edit.activateWindow();
    return app.exec();
}
