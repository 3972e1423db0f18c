#include "windows/KEYS10.h"

#include "windows/widgets/form_layout.h"

#include <QLineEdit>

namespace drev {

QString CreditLine() { return QStringLiteral(DREV_CREDIT_LINE); }

Form10::Form10()
{
    SetUpWindow(this, "Form10", QStringLiteral("DREV Back Panel Keyboard Evaluation Software"),
                {1635, 3645, 5730, 315});
    // Larger than the client area: its right and lower edges are cut off.
    auto* Text1 = PlaceControl<QLineEdit>(this, "Text1", {0, 0, 5775, 495});
    Text1->setText(CreditLine());
    Text1->setAccessibleName(QStringLiteral("Credit line"));
    Text1->setAccessibleDescription(QStringLiteral("Who made the program; Escape closes the window"));
}

QWidget* OpenForm10(ProgramWindows&)
{
    auto* form = new Form10;
    form->show();
    return form;
}

}  // namespace drev
