#pragma once

#include <QImage>

#include <memory>

// A picture as the program passes it around. Pictures the program carries are
// loaded once and shared, so one can be recognised by identity (the splash).
using Picture = std::shared_ptr<const QImage>;
