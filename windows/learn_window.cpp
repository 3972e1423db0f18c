#include "windows/learn_window.h"

#include "windows/accessibility/accessibility.h"
#include "windows/accessibility/announcer.h"
#include "charts/chart_text.h"
#include "charts/chord_reference.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <utility>

namespace drev {
namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

constexpr int GreetingDelayMs = 1000;

QPlainTextEdit* ReadOnlyText(QWidget* parent, const char* name, const QString& spokenName) {
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(QString::fromLatin1(name));
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text->setTabChangesFocus(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);  // each line read whole
    text->setAccessibleName(spokenName);
    return text;
}

// A line of text a screen reader reads by its name, and the Tab key reaches.
// Reached by Tab it selects nothing, its cursor at the start: Orca reads a
// line all selected a second time, as "selected".
class ReadOnlyLine final : public QLineEdit {
public:
    ReadOnlyLine(QWidget* parent, const char* name, const QString& spokenName, const QString& description)
        : QLineEdit(parent) {
        setObjectName(QString::fromLatin1(name));
        setReadOnly(true);
        setAccessibleName(spokenName);
        setAccessibleDescription(description);
        connect(this, &QLineEdit::textChanged, this, [this] { setCursorPosition(0); });
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QFocusEvent plain(event->type(), Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        setCursorPosition(0);
    }
};

// Where the chords are pressed. While the window is active, what the
// chords type is caught before it is typed (ChordCatcher), so the keys that
// reach this line are the user's own: Tab moves on, Escape closes.
QLineEdit* ChordArea(QWidget* parent) {
    auto* area = new ReadOnlyLine(parent, "ChordArea", QStringLiteral("Chord area"),
                                  QStringLiteral("Press each chord with the chord keys while this window is active. "
                                                 "The trainer says whether it was right, and the chords type "
                                                 "nothing anywhere. Tab moves on, Escape closes the window."));
    area->setText(QStringLiteral("Press the chords here"));
    return area;
}

double Seconds() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return static_cast<double>(clock.elapsed()) / 1000.0;
}

}  // namespace

LearnWindow::LearnWindow(ProgramWindows& windows)
    : engine_(windows.engine),
      catcher_(windows.catcher),
      trainer_(Seconds),
      progress_(learn::ReadProgress(learn::ProgressFile())) {
    setObjectName(QStringLiteral("LearnWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("DREV Learn the chords"));
    setAccessibleDescription(QStringLiteral(
        "Choose a lesson, then press the chord it names in the chord area. "
        "The trainer says each next chord and whether it was right. Escape closes the window."));
    resize(720, 760);

    auto* layout = new QVBoxLayout(this);
    auto* lessons = new ChoiceList(this);
    lessons_ = lessons;
    lessons_->setObjectName(QStringLiteral("Lessons"));
    lessons_->setAccessibleDescription(QStringLiteral("The lessons, from the single keys to the Braille cells"));
    for (const learn::Lesson& lesson : learn::Lessons()) lessons_->addItem(Text(lesson.name));
    NameWithChoice(lessons, QStringLiteral("Lesson"));
    auto* lessonLabel = new QLabel(QStringLiteral("&Lesson:"), this);
    lessonLabel->setBuddy(lessons_);

    prompt_ = new ReadOnlyLine(this, "Prompt", QStringLiteral("Next chord"),
                           QStringLiteral("What to press next: the chord keys, then the PC keys"));
    QFont big = prompt_->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    prompt_->setFont(big);

    QLineEdit* area = ChordArea(this);
    verdict_ = new ReadOnlyLine(this, "Verdict", QStringLiteral("Verdict"),
                            QStringLiteral("What the trainer said about the last chord"));

    explain_ = new QCheckBox(QStringLiteral("&What does this chord do (types nothing, judges nothing)"), this);
    explain_->setObjectName(QStringLiteral("Explain"));
    explain_->setAccessibleName(QStringLiteral("What does this chord do"));
    explain_->setAccessibleDescription(QStringLiteral("While on, the trainer says what each chord would do"));

    plot_ = new QChartView(this);
    plot_->setObjectName(QStringLiteral("ProgressPlot"));
    plot_->setAccessibleName(QStringLiteral("Progress plot"));
    plot_->setAccessibleDescription(QStringLiteral("The same figures are in the progress text"));
    plot_->setFocusPolicy(Qt::NoFocus);  // a picture: its figures are read in the progress text
    plot_->viewport()->setFocusPolicy(Qt::NoFocus);
    plot_->setMinimumHeight(220);
    progressText_ = ReadOnlyText(this, "ProgressText", QStringLiteral("Progress"));
    progressText_->setAccessibleDescription(QStringLiteral("Right and chords per minute, by session and by character"));
    progressText_->setMaximumHeight(110);
    auto* reference = ReadOnlyText(this, "Reference", QStringLiteral("All the chords"));
    reference->setAccessibleDescription(QStringLiteral("Every chord of every mode, one a line"));
    reference_ = reference;
    ShowReference();

    layout->addWidget(lessonLabel);
    layout->addWidget(lessons_);
    layout->addWidget(prompt_);
    layout->addWidget(area);
    layout->addWidget(verdict_);
    layout->addWidget(explain_);
    layout->addWidget(plot_);
    layout->addWidget(progressText_);
    layout->addWidget(reference, 1);

    connect(lessons_, &QComboBox::currentIndexChanged, this, &LearnWindow::ShowLesson);
    connect(explain_, &QCheckBox::toggled, this, [this](bool on) {
        Say(on ? QStringLiteral("What does this chord do: on. Chords are explained, not judged")
               : QStringLiteral("Practice: ") + Text(trainer_.Prompt()));
    });
    windows.ListenToChords(this, [this](int code) {
        if (isActiveWindow()) TakeChord(code);
    });
    trainer_.ModesAre(engine_.SavedModes());

    ShowLesson(0);
    ShowProgress();
    area->setFocus();
    for (const auto& problem : progress_.problems) verdict_->setText(verdict_->text() + Text(problem) + " ");
}

LearnWindow::~LearnWindow() { KeepSession(); }

// The reference names the Braille table the engine reads the cells with,
// which the settings window may have changed since.
void LearnWindow::ShowReference() {
    const BrailleTranslator* table = engine_.BrailleTable();
    const std::string name(table != nullptr ? table->TableName() : std::string_view());
    if (referenceShown_ && name == referenceTable_) return;
    referenceShown_ = true;
    referenceTable_ = name;
    reference_->setPlainText(Text(charts::PlainText(charts::ReferenceText(name))));
}

bool LearnWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        ShowReference();
        if (!modesBefore_)
            modesBefore_ = engine_.SavedModes();
        // The chords are judged from the modes the program is in now.
        trainer_.ModesAre(engine_.SavedModes());
        prompt_->setText(Text(trainer_.Prompt()));
        // The first prompt once the screen reader has read the new window
        // and its focus: said with them, it would be lost among them.
        if (!greeted_) {
            greeted_ = true;
            QTimer::singleShot(GreetingDelayMs, this, [this, shown = verdict_->text()] {
                if (verdict_->text() == shown)  // no chord, no other lesson yet
                    Say(Text(trainer_.CurrentLesson().name + ". " + trainer_.Prompt()));
            });
        }
    } else if (event->type() == QEvent::WindowDeactivate)
        PutModesBack();
    return QWidget::event(event);
}

void LearnWindow::closeEvent(QCloseEvent* event) {
    PutModesBack();  // here, not in the destructor: the engine may be gone by then
    QWidget::closeEvent(event);
}

void LearnWindow::PutModesBack() {
    if (!modesBefore_) return;
    engine_.RestoreModes(*modesBefore_);
    modesBefore_.reset();
}

void LearnWindow::ShowLesson(int lesson) {
    trainer_.StartLesson(std::size_t(lesson));
    prompt_->setText(Text(trainer_.Prompt()));
    const QString said = Text(trainer_.CurrentLesson().name + ". " + trainer_.Prompt());
    // Before the window is active it is only shown: the first activation says it.
    if (isActiveWindow())
        Say(said);
    else
        verdict_->setText(said);
    ShowProgress();
}

void LearnWindow::Say(const QString& text) {
    verdict_->setText(text);
    AnnounceFirst(text);
}

void LearnWindow::TakeChord(int code) {
    learn::ChordDone done{code, {}, engine_.SavedModes()};
    done.typed = catcher_.Caught();
    // A chosen Braille table reads the cells as the trainer cannot tell:
    // there it judges and explains nothing rather than say what is not so.
    if (const BrailleTranslator* table = engine_.BrailleTable();
        table != nullptr && (trainer_.Modes().brailleMode == 1 || done.after.brailleMode == 1)) {
        trainer_.ModesAre(done.after);
        prompt_->setText(Text(trainer_.Prompt()));
        Say(QStringLiteral("In Braille mode the table ") + Text(std::string(table->TableName())) +
            QStringLiteral(" reads the cells, and the trainer judges none of them. ") + Text(trainer_.Prompt()));
        return;
    }
    if (explain_->isChecked()) {
        Say(Text(trainer_.Explain(done)));
        prompt_->setText(Text(trainer_.Prompt()));
        return;
    }
    const learn::Verdict verdict = trainer_.Chord(done);
    prompt_->setText(Text(trainer_.Prompt()));
    Say(Text(verdict.message));
    if (verdict.kind != learn::Verdict::Kind::Step) ShowProgress();  // this session's figures so far
}

void LearnWindow::ShowProgress() {
    const std::string lesson = trainer_.CurrentLesson().name;
    learn::Progress shown = progress_;
    const int session = progress_.NextSession();
    const learn::Score& now = trainer_.LessonScores()[trainer_.LessonIndex()];
    if (now.chords > 0) shown.sessions.push_back({session, lesson, now});
    for (const learn::TargetScore& target : trainer_.TargetScores()) shown.targets.push_back(target);

    QStringList lines;
    for (const std::string& line : learn::ProgressLines(shown)) lines << Text(line);
    progressText_->setPlainText(lines.isEmpty() ? QStringLiteral("No progress kept yet") : lines.join('\n'));

    // Right on a per-cent axis of its own at the left, the speed on one of
    // chords per minute at the right, and only where enough chords tell it.
    auto* chart = new QChart;
    chart->setTitle(Text(lesson + ": progress over the sessions"));
    auto* accuracy = new QLineSeries;
    accuracy->setName(QStringLiteral("Right, per cent (left)"));
    auto* speed = new QLineSeries;
    speed->setName(QStringLiteral("Chords per minute (right)"));
    int last = 1;
    double fastest = 10;
    for (const learn::SessionRecord& record : shown.sessions)
        if (record.lesson == lesson) {
            accuracy->append(record.session, record.score.Accuracy());
            if (record.score.SpeedKnown()) {
                speed->append(record.session, record.score.ChordsPerMinute());
                fastest = std::max(fastest, record.score.ChordsPerMinute());
            }
            last = std::max(last, record.session);
        }
    for (QLineSeries* series : {accuracy, speed}) {
        series->setPointsVisible(true);
        chart->addSeries(series);
    }
    auto* sessions = new QValueAxis;
    sessions->setTitleText(QStringLiteral("Session"));
    sessions->setLabelFormat(QStringLiteral("%d"));
    // A tick at each session, or at whole steps of sessions: at most a dozen
    // ticks however high the numbers in the file.
    const int step = (last + 1 + 10) / 11;
    const int ticks = (last + step) / step + 1;
    sessions->setRange(0, static_cast<double>(step) * (ticks - 1));
    sessions->setTickCount(ticks);
    auto* percent = new QValueAxis;
    percent->setTitleText(QStringLiteral("Right, per cent"));
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%d"));
    auto* perMinute = new QValueAxis;
    perMinute->setTitleText(QStringLiteral("Chords per minute"));
    perMinute->setRange(0, std::ceil(fastest / 10) * 10);
    perMinute->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(sessions, Qt::AlignBottom);
    chart->addAxis(percent, Qt::AlignLeft);
    chart->addAxis(perMinute, Qt::AlignRight);
    for (auto [series, values] : {std::pair{accuracy, percent}, std::pair{speed, perMinute}}) {
        series->attachAxis(sessions);
        series->attachAxis(values);
    }
    QChart* old = plot_->chart();
    plot_->setChart(chart);
    delete old;
}

QImage LearnWindow::PlotImage(QSize size) {
    ShowProgress();
    plot_->resize(size);
    return plot_->grab().toImage();
}

void LearnWindow::KeepSession() {
    if (kept_) return;
    kept_ = true;
    const int session = progress_.NextSession();
    std::vector<learn::SessionRecord> lessons;
    for (std::size_t i = 0; i < learn::Lessons().size(); ++i)
        lessons.push_back({session, learn::Lessons()[i].name, trainer_.LessonScores()[i]});
    if (const auto problem = learn::AppendSession(learn::ProgressFile(), session, lessons, trainer_.TargetScores()))
        qWarning("drev-keyboard: %s", problem->c_str());
}

LearnWindow* OpenLearnWindow(ProgramWindows& windows) {
    auto* open = qobject_cast<LearnWindow*>(windows.learnWindow_.data());
    if (open == nullptr) {
        open = new LearnWindow(windows);
        windows.learnWindow_ = open;
        windows.AddShortcuts(open);
        open->show();
    }
    BringToFront(open);
    return open;
}

}  // namespace drev
