#pragma once

#include "model/LGRCategory.h"

#include <QString>

class QWidget;

// The checks of a category name typed into the document options sheet's category outline. A full category name
// joins the names on its path with ":", so a name holding ":" anywhere could never be found again, and a name of
// blanks alone shows as nothing in every list.
enum class LGRCategoryNameProblem { None, Blank, ReservedCharacter, SameAsSibling };

struct LGRCategoryNameVerdict {
    LGRCategoryNameProblem problem = LGRCategoryNameProblem::None;
    QString siblingName; // the sibling already named so (SameAsSibling)
};

// The verdict on a name for the category among its siblings (the parent's children, or the top-level list); the
// category itself is left out by identity. Names are compared ignoring case.
LGRCategoryNameVerdict LGRCheckCategoryName(
    const QString& name, const LGRCategoryList& siblings, const LGRCategory* category);

// The text with every ":" taken out, for a field that refuses the character as it is typed.
QString LGRCategoryNameWithoutReservedCharacter(const QString& text);

// The alerts that go with each problem: application-modal, one OK button with Return.
void LGRCategoryNameIsBlankAlert(QWidget* parent = nullptr);
void LGRCategoryNameReservedCharacterAlert(QWidget* parent = nullptr);
void LGRCategoryOfSameNameAlreadyExistsAlert(const QString& name, QWidget* parent = nullptr);
// Shows the alert of the verdict's problem; true when there was one (the edit is then refused).
bool LGRPresentCategoryNameProblem(const LGRCategoryNameVerdict& verdict, QWidget* parent = nullptr);
