#pragma once

#include <QString>
#include <QStringView>

// Orders names the way people read them: letter case ignored and runs of
// digits compared by their value, so "img2" comes before "img10". Keys are
// made once per name, so a sort of many names folds each name only once.
namespace NaturalOrder {

// The name case-folded; compare keys with compareKeys().
QString sortKey(const QString &name);

// Negative, zero or positive as key a orders before, with or after key b.
int compareKeys(QStringView a, QStringView b);

// A total order on names: by key, and names equal by key by their exact text.
bool lessThan(const QString &a, const QString &b);

} // namespace NaturalOrder
