#include "KEYS10.h"

#include "form_layout.h"

#include <QLineEdit>

namespace drev {

QString CreditLine() { return QStringLiteral(DREV_CREDIT_LINE); }

QWidget* OpenForm10(ProgramWindows&)
{
    auto* form = new QWidget;
    SetUpWindow(form, "Form10", QStringLiteral("DREV Back Panel Keyboard Evaluation Software"),
                {1635, 3645, 5730, 315});
    // Larger than the client area: its right and lower edges are cut off.
    auto* Text1 = PlaceControl<QLineEdit>(form, "Text1", {0, 0, 5775, 495});
    Text1->setText(CreditLine());
    form->show();
    return form;
}

}  // namespace drev
