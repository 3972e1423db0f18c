#include "windows/accessibility/chart_text_view.h"

namespace drev {

QString ChartPlainText(charts::Chart chart)
{
    return QString::fromStdString(charts::PlainText(charts::TextOfChart(chart)));
}

ChartTextView::ChartTextView(QWidget* parent, charts::Chart chart, const QRect& overPicture)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("ChartText"));
    const charts::ChartText text = charts::TextOfChart(chart);
    setPlainText(ChartPlainText(chart));
    setAccessibleName(QString::fromStdString(text.title) + QStringLiteral(", as text"));
    setAccessibleDescription(QStringLiteral("Read it line by line with the arrow keys; Escape closes the window"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    // A line is one line to a screen reader and a Braille display, however narrow the view.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFocusPolicy(Qt::TabFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(overPicture);
    ShowText(false);
}

void ChartTextView::ShowText(bool shown)
{
    shown_ = shown;
    viewport()->setAutoFillBackground(shown);
    viewport()->update();
}

void ChartTextView::focusInEvent(QFocusEvent* event)
{
    // Only the Tab key brings the text up: a window opening with the focus
    // here still shows its picture.
    ShowText(event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason);
    QPlainTextEdit::focusInEvent(event);
}

void ChartTextView::focusOutEvent(QFocusEvent* event)
{
    ShowText(false);
    QPlainTextEdit::focusOutEvent(event);
}

void ChartTextView::paintEvent(QPaintEvent* event)
{
    if (shown_)
        QPlainTextEdit::paintEvent(event);
}

}  // namespace drev
