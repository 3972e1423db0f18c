// A picture area: shows a picture at its top-left corner, holds child
// controls, and takes printed lines of text, each below the previous one.
// Printed text is kept, so it survives every repaint; Clear removes the
// text, keeps the picture and starts printing at the top-left corner again.
//
// To a screen reader the area is a picture (or, for a status strip, a
// status bar) whose text is its printed lines, or words set in their place.
#pragma once

#include <QAccessible>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace drev {

class PictureArea : public QWidget {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent = nullptr);

    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return picture_; }

    void PrintLine(const QString& line);
    void Clear();
    const QStringList& PrintedLines() const { return lines_; }

    // The text colour of printed lines (the area's own, not its parent's).
    void SetTextColour(const QColor& colour);

    // A marked area is drawn on a pale yellow ground inside an orange
    // frame, its text unchanged: a state that the text does not tell.
    void SetMarked(bool marked);
    bool Marked() const { return marked_; }

    QAccessible::Role AccessibleRole() const { return role_; }
    void SetAccessibleRole(QAccessible::Role role) { role_ = role; }

    // What a screen reader reads as the area's text: the words set here,
    // or else the printed lines, one per line.
    void SetSpokenText(const QString& text) { spokenText_ = text; }
    QString SpokenText() const { return spokenText_.isEmpty() ? lines_.join(QLatin1Char('\n')) : spokenText_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QStringList lines_;
    QAccessible::Role role_ = QAccessible::Graphic;
    QString spokenText_;
    bool marked_ = false;
};

}  // namespace drev
