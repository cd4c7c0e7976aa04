#pragma once

#include <QBoxLayout>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

// The Cancel and OK buttons of a sheet or small window in a row at the end of the layout, OK the default button.
inline void LGRAddOKCancelRow(QWidget* owner, QBoxLayout* into, QPushButton*& ok, QPushButton*& cancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel = new QPushButton(QCoreApplication::translate("LGRAccountSheets", "Cancel"), owner);
    ok = new QPushButton(QCoreApplication::translate("LGRAccountSheets", "OK"), owner);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    into->addLayout(buttons);
}
