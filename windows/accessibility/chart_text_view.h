// A chart as text, laid over the chart's picture: reached with Tab, read
// line by line with the arrow keys, and read by a screen reader as a
// read-only text. It shows itself only while the Tab key has brought the
// focus to it, so the window looks as it always does (also when it opens
// with the focus here); clicks go through it to the picture.
#pragma once

#include "charts/chart_text.h"

#include <QPlainTextEdit>

namespace drev {

class ChartTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    ChartTextView(QWidget* parent, charts::Chart chart, const QRect& overPicture);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowText(bool shown);

    bool shown_ = false;
};

// The chart's text as the view holds it.
QString ChartPlainText(charts::Chart chart);

}  // namespace drev
