#pragma once
// The synthesizer builds without Qt.
#include <QObject>
