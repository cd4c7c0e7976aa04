#pragma once

#include <QString>

// The "mailto:" address of an error report to the maker's support: the subject names the program, its version and
// build; the body is the given text. Both are percent-escaped as UTF-8.
QString QKErrorReportMailURL(const QString& body);
