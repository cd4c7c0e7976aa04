#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class LGRFilterCondition;

// The vocabulary between a filter condition's stored codes (field, logic, qualifier) and the pop-ups of a condition
// row: each menu with its items' titles and tags, the tags to select for a condition and the codes a chosen tag
// stands for. Everything here is a pure function of its arguments; the menus are built afresh on each call.
namespace LGRFilterConditionCodes {

struct MenuItem {
    QString title; // untranslated; a separator has an empty title and tag -1
    int32_t tag = -1;
    bool isSeparator() const { return tag == -1 && title.isEmpty(); }
};
using Menu = QList<MenuItem>;

// Category UI classes of a field.
enum CategoryClass : int32_t { TextClass = 0, DateClass = 100, AttributeClass = 300, AmountClass = 400, CheckClass = 500 };
// Qualifier UI classes: the value controls a condition needs.
enum QualifierClass : int32_t {
    FreeText = 0, AmountText = 1, CheckNumberText = 2, NoValue = 100, OneDate = 101, CountAndUnit = 102,
    TwoCounts = 103, CurrentUnit = 104, TwoDates = 105, LastUnit = 106, NoAttributeValue = 300
};

Menu categoryMenu();
// The comparison menu for a field.
Menu logicQualifierMenu(int32_t field);
Menu logicQualifierMenuText();
Menu logicQualifierMenuAmount();
Menu logicQualifierMenuCheckNumber();
Menu logicQualifierMenuAttribute();
Menu logicQualifierMenuDate();
Menu subQualifierMenuDate();
Menu subQualifierMenuDuringCurrentUnit();
Menu subQualifierMenuDuringLastUnit();

int32_t categoryUIClass(int32_t field);
int32_t qualifierUIClass(int32_t field, int32_t qualifier);
int32_t logicQualifierUITag(int32_t field, int32_t logic, int32_t qualifier);
int32_t subQualifierUITag(int32_t qualifier);
int32_t logicForLogicQualifierUITag(int32_t tag);
int32_t qualifierForLogicQualifierUITag(int32_t tag, int32_t subQualifierTag);
int32_t dateQualifierModifiedBySubQualifier(int32_t qualifier, int32_t subQualifierTag);

// The same, read from a condition.
int32_t categoryUIClass(const LGRFilterCondition& condition);
int32_t qualifierUIClass(const LGRFilterCondition& condition);
int32_t logicQualifierUITag(const LGRFilterCondition& condition);

} // namespace LGRFilterConditionCodes
