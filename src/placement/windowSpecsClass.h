#pragma once

#include <QString>
#include <QtGlobal>

// The placement recorded for one window title: the window's client area as
// the window reports it.
class windowSpecsClass
{
public:
    QString theName;
    qint32 theLeft = 0;
    qint32 theTop = 0;
    qint32 theWidth = 0;
    qint32 theHeight = 0;

    bool operator==(const windowSpecsClass &other) const = default;
};
