/*
 * Stores the transport values through one helper that compares, assigns and then emits, so
 * bindings are notified only of a real change.
 */
#include "viewmodels/TransportInfo.h"

namespace tess {

namespace {
// The member is assigned before the signal goes out, so a slot that reads the getter sees the new
// value. On a fresh object setPosition(0) emits nothing, because position_ already is 0.
template <typename T, typename Signal>
void assign(TransportInfo* self, T& member, const T& value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    emit(self->*signal)();
}
} // namespace

void TransportInfo::setFilename(const QString& v)
{
    assign(this, filename_, v, &TransportInfo::filenameChanged);
}

void TransportInfo::setPosition(int v)
{
    assign(this, position_, v, &TransportInfo::positonChanged);
}

void TransportInfo::setPositionString(const QString& v)
{
    assign(this, positionString_, v, &TransportInfo::positonStringChanged);
}

void TransportInfo::setMaxPosition(int v)
{
    assign(this, maxPosition_, v, &TransportInfo::maxPositonChanged);
}

void TransportInfo::setMaxPositionString(const QString& v)
{
    assign(this, maxPositionString_, v, &TransportInfo::maxPositonStringChanged);
}

void TransportInfo::setIsPlaying(bool v)
{
    assign(this, isPlaying_, v, &TransportInfo::isPlayingChanged);
}

} // namespace tess
