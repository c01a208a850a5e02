#pragma once
// The framework's application base: a meta object with no signals, slots or
// properties of its own.
#include <QObject>

namespace DududaDezor {

class CappApplicationBase : public QObject {
    Q_OBJECT
public:
    explicit CappApplicationBase(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace DududaDezor
