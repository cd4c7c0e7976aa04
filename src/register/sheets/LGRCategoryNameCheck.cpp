/*
 * Decides whether a typed category name may be used and tells the user when it may not.
 * LGRCheckCategoryName only computes a verdict and shows nothing; LGRPresentCategoryNameProblem
 * turns that verdict into one of three alerts, all run through runAlert.
 */
#include "register/sheets/LGRCategoryNameCheck.h"

#include "interface/views/QKAlert.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "platform/LWBundle.h"

#include <QCoreApplication>
#include <QDialog>

namespace {

QString trNameCheck(const char* text)
{
    return QCoreApplication::translate("LGRCategoryNameCheck", text);
}

void runAlert(const QString& statement, const QString& message, QWidget* parent)
{
    auto alert = QKAlert::alertWithTitle(QString(), statement, message,
        VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")), trNameCheck("OK"));
    alert->buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    // setParent without flags would turn the alert's window into an embedded child widget, so its
    // present flags are passed along.
    if (parent)
        alert->window()->setParent(parent, alert->window()->windowFlags());
    alert->runModal();
}

} // namespace

// The first problem found wins, in the order blank, colon, sibling. Trimming serves the blank test
// alone; siblings are compared with the name as typed.
LGRCategoryNameVerdict LGRCheckCategoryName(
    const QString& name, const LGRCategoryList& siblings, const LGRCategory* category)
{
    if (name.trimmed().isEmpty())
        return { LGRCategoryNameProblem::Blank, {} };
    if (name.contains(QLatin1Char(':')))
        return { LGRCategoryNameProblem::ReservedCharacter, {} };
    for (const auto& sibling : siblings) {
        // With a sibling "Food", typing "food" is refused, yet "Food" itself can become "FOOD"
        // because its own entry is skipped. A null category skips no sibling.
        if (sibling && sibling.get() != category && QString::compare(sibling->name(), name, Qt::CaseInsensitive) == 0)
            return { LGRCategoryNameProblem::SameAsSibling, sibling->name() };
    }
    return {};
}

// "Food:Fruit" becomes "FoodFruit". The result can be empty, as for ":", so it still needs the
// blank check.
QString LGRCategoryNameWithoutReservedCharacter(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char(':'));
    return cleaned;
}

void LGRCategoryNameIsBlankAlert(QWidget* parent)
{
    runAlert(trNameCheck("Category names can't be blank."),
        trNameCheck("Enter a non-blank name to describe the Category."), parent);
}

void LGRCategoryNameReservedCharacterAlert(QWidget* parent)
{
    runAlert(trNameCheck("The ':' character is reserved and can't be used in Category names."),
        trNameCheck(
            "':' is used to separate Category names in other parts of %1.  Use a different character, such as '-' or "
            "'_'.")
            .arg(LWBundle::bundleName()),
        parent);
}

void LGRCategoryOfSameNameAlreadyExistsAlert(const QString& name, QWidget* parent)
{
    runAlert(trNameCheck("Another Category is already named \"%1\".").arg(name),
        trNameCheck("Please enter another name for this Category."), parent);
}

bool LGRPresentCategoryNameProblem(const LGRCategoryNameVerdict& verdict, QWidget* parent)
{
    switch (verdict.problem) {
    case LGRCategoryNameProblem::None:
        return false;
    case LGRCategoryNameProblem::Blank:
        LGRCategoryNameIsBlankAlert(parent);
        return true;
    case LGRCategoryNameProblem::ReservedCharacter:
        LGRCategoryNameReservedCharacterAlert(parent);
        return true;
    case LGRCategoryNameProblem::SameAsSibling:
        // Shows the sibling's own spelling, which may differ in case from what was typed.
        LGRCategoryOfSameNameAlreadyExistsAlert(verdict.siblingName, parent);
        return true;
    }
    return false;
}
