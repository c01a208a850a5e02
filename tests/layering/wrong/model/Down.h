#pragma once
// A model header reaching up into the engine: the check must refuse it.
#include "engine/Up.h"
