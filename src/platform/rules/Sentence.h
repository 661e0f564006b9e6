#pragma once

#include <QString>

// A reason as the system or a library gives it ("Permission denied") made a
// sentence of its own, so a message can go on after it: ends it with a full
// stop unless it already ends as a sentence does.
QString asSentence(const QString &reason);
